// The program's side of the Fcitx5 engine addon. A thread of its own ("phonetic-fcitx5")
// serves the addon's socket: each key is put to the typing hook's decision and answered at
// once (Fcitx5 waits for the answer); the relay's edits go out on the same stream from its
// own thread, so the addon sees them in the order they were made. The word itself lives in
// the addon, which ends it when the focus moves or the application resets: it tells the
// program, and an edit the program made before hearing of it is dropped there.
#include "host/linux/fcitx5_typing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/atomic_file.h"
#include "base/utf8.h"
#include "host/engine_wire.h"
#include "host/held_key.h"
#include "host/linux/send_whole.h"
#include "host/linux/x11_keys.h"
#include "host/user_input_source.h"
#include "support/log.h"
#include "support/paths.h"

namespace tovk::host::linux_host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "tovk_lib::host::fcitx5";
constexpr const char *kEngineName = "tovra";
constexpr const char *kService = "org.fcitx.Fcitx5";
constexpr const char *kPath = "/controller";
constexpr const char *kController = "org.fcitx.Fcitx.Controller1";
constexpr const char *kAddonLibrary = "tovra-fcitx5.so";
// Where the user's own input method is kept while typing holds Fcitx5's.
constexpr const char *kUserMethodFile = "fcitx5-input-method-before-typing";
constexpr int kCallMs = 1000;
// How long a switch-on waits for Fcitx5 to load the addon and the addon to call.
constexpr auto kAddonWait = std::chrono::milliseconds(2000);
// After the addon's connection went (Fcitx5 restarting): how long typing that is on waits
// for the next one before it shows off.
constexpr auto kReconnectFor = std::chrono::seconds(8);
// A write the addon does not take within this long means it hangs: the connection goes.
constexpr int kWriteMs = 1000;
// The longest a key's answer waits for the relay (the engine answers it within 200 ms); the
// addon waits longer for the answer.
constexpr auto kHoldAtMost = std::chrono::milliseconds(300);

std::optional<fs::path> runtime_socket() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime)
    return std::nullopt;
  return fs::path(runtime) / "com.tovk.app" / "fcitx5-typing";
}

fs::path data_home() {
  if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
    return data;
  const char *home = std::getenv("HOME");
  return fs::path(home ? home : "/") / ".local" / "share";
}

// The addon beside the program (a build), else where `cmake --install` puts it.
std::optional<fs::path> addon_library() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    return std::nullopt;
  const fs::path dir = exe.parent_path();
  if (fs::exists(dir / kAddonLibrary, ec))
    return dir / kAddonLibrary;
  for (const auto &entry : fs::directory_iterator(dir.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("lib", 0) == 0 && fs::exists(entry.path() / "tovra" / kAddonLibrary, ec))
      return entry.path() / "tovra" / kAddonLibrary;
  }
  return std::nullopt;
}

HookKeyPress press_of(const wire::Key &k) {
  HookKeyPress p = hook_press_of(k.sym, k.states);
  p.native = k.token;
  return p;
}

// Fcitx5's controller on the session bus; every call bounded.
class Controller {
public:
  Controller() { bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); }
  ~Controller() {
    if (bus_)
      g_object_unref(bus_);
  }

  bool running() {
    GVariant *reply = raw("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(b)"));
    gboolean owned = FALSE;
    if (reply) {
      g_variant_get(reply, "(b)", &owned);
      g_variant_unref(reply);
    }
    return owned;
  }

  // The focused window's input method; none when Fcitx5 does not answer.
  std::optional<std::string> current() {
    GVariant *reply = call("CurrentInputMethod", nullptr, G_VARIANT_TYPE("(s)"));
    if (!reply)
      return std::nullopt;
    const gchar *name = nullptr;
    g_variant_get(reply, "(&s)", &name);
    std::string out = name ? name : "";
    g_variant_unref(reply);
    return out;
  }

  bool select(const std::string &name) {
    GVariant *reply = call("SetCurrentIM", g_variant_new("(s)", name.c_str()), nullptr);
    if (!reply)
      return false;
    g_variant_unref(reply);
    return true;
  }

  bool offers(const char *name) {
    GVariant *reply = call("AvailableInputMethods", nullptr, nullptr);
    if (!reply)
      return false;
    bool found = false;
    GVariant *list = g_variant_get_child_value(reply, 0);
    GVariantIter it;
    g_variant_iter_init(&it, list);
    while (GVariant *entry = g_variant_iter_next_value(&it)) {
      GVariant *id = g_variant_get_child_value(entry, 0);
      if (g_variant_is_of_type(id, G_VARIANT_TYPE_STRING) &&
          std::strcmp(g_variant_get_string(id, nullptr), name) == 0)
        found = true;
      g_variant_unref(id);
      g_variant_unref(entry);
    }
    g_variant_unref(list);
    g_variant_unref(reply);
    return found;
  }

  void refresh() {
    if (GVariant *reply = call("Refresh", nullptr, nullptr))
      g_variant_unref(reply);
  }

  // The input methods of the current group, in order; `name` added at its end when missing
  // (the framework selects only methods of the current group).
  std::vector<std::string> group_with(const char *name) {
    std::vector<std::string> methods;
    GVariant *group = call("CurrentInputMethodGroup", nullptr, G_VARIANT_TYPE("(s)"));
    if (!group)
      return methods;
    const gchar *group_name = nullptr;
    g_variant_get(group, "(&s)", &group_name);
    const std::string gname = group_name ? group_name : "";
    g_variant_unref(group);
    GVariant *info = call("InputMethodGroupInfo", g_variant_new("(s)", gname.c_str()),
                          G_VARIANT_TYPE("(sa(ss))"));
    if (!info)
      return methods;
    const gchar *layout = nullptr;
    GVariantIter *entries = nullptr;
    g_variant_get(info, "(&sa(ss))", &layout, &entries);
    std::vector<std::pair<std::string, std::string>> list;
    const gchar *im = nullptr;
    const gchar *im_layout = nullptr;
    while (g_variant_iter_next(entries, "(&s&s)", &im, &im_layout)) {
      list.emplace_back(im, im_layout);
      methods.emplace_back(im);
    }
    g_variant_iter_free(entries);
    const std::string group_layout = layout ? layout : "";
    g_variant_unref(info);
    if (std::find(methods.begin(), methods.end(), name) != methods.end())
      return methods;
    list.emplace_back(name, "");
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ss)"));
    for (const auto &[n, l] : list)
      g_variant_builder_add(&builder, "(ss)", n.c_str(), l.c_str());
    if (GVariant *set = call(
            "SetInputMethodGroupInfo",
            g_variant_new("(ssa(ss))", gname.c_str(), group_layout.c_str(), &builder), nullptr)) {
      g_variant_unref(set);
      methods.emplace_back(name);
    } else {
      TOVK_LOG_WARN(kTarget, "fcitx5: could not add the engine to the input method group");
    }
    return methods;
  }

private:
  GVariant *call(const char *method, GVariant *params, const GVariantType *reply) {
    return raw(kService, kPath, kController, method, params, reply);
  }
  GVariant *raw(const char *service, const char *path, const char *iface, const char *method,
                GVariant *params, const GVariantType *reply) {
    if (!bus_) {
      if (params)
        g_variant_unref(g_variant_ref_sink(params));
      return nullptr;
    }
    return g_dbus_connection_call_sync(bus_, service, path, iface, method, params, reply,
                                       G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallMs, nullptr, nullptr);
  }
  GDBusConnection *bus_ = nullptr;
};

std::optional<fs::path> user_method_file() {
  auto dir = paths::app_local_data_dir();
  if (!dir)
    return std::nullopt;
  return *dir / kUserMethodFile;
}

// Writes `text` to `path` unless it holds it already; true when it changed.
bool keep_file(const fs::path &path, const std::string &text) {
  if (auto now = files::read_file_if_exists(path); now && *now && **now == text)
    return false;
  if (auto written = files::write_file_atomically(path, text); !written) {
    TOVK_LOG_WARN(kTarget, "fcitx5: {}", written.error());
    return false;
  }
  return true;
}

} // namespace

class Fcitx5Typing {
public:
  Fcitx5Typing() {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
      wake_[0] = wake_[1] = -1;
    listen_ = open_socket();
    thread_ = std::thread([this] { run(); });
    // The addon installed, and a run that was killed while typing held Fcitx5 mended, before
    // the user first switches typing on.
    prepare_ = std::thread([this] {
      pthread_setname_np(pthread_self(), "fcitx5-prepare");
      if (available())
        mend();
    });
  }

  // Installs the addon for the user and has Fcitx5 take it in; whether it is offered.
  bool available() {
    std::lock_guard lock(control_mutex_);
    if (listen_ < 0 || !controller_.running())
      return false;
    const auto library = addon_library();
    if (!library) {
      TOVK_LOG_WARN(kTarget, "fcitx5: the engine addon ({}) is not beside the program",
                    kAddonLibrary);
      return false;
    }
    const fs::path data = data_home() / "fcitx5";
    std::string lib = library->string();
    lib.resize(lib.size() - 3); // Fcitx5 adds ".so"
    const bool changed =
        keep_file(data / "addon" / "tovra.conf",
                  "[Addon]\nName=Tovra Bangla\nCategory=InputMethod\nVersion=1.0\nLibrary=" + lib +
                      "\nType=SharedLibrary\nOnDemand=True\nConfigurable=False\n\n"
                      "[Addon/Dependencies]\n0=core\n") |
        keep_file(data / "inputmethod" / "tovra.conf",
                  "[InputMethod]\nName=Tovra Bangla\nIcon=input-keyboard\nLabel=বাং\n"
                  "LangCode=bn\nAddon=tovra\nConfigurable=False\n");
    if (changed || !controller_.offers(kEngineName)) {
      controller_.refresh();
      // Fcitx5 reads its folders again; on a loaded machine this takes seconds.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!controller_.offers(kEngineName) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!controller_.offers(kEngineName)) {
      TOVK_LOG_WARN(kTarget, "fcitx5: the framework does not offer the engine");
      return false;
    }
    group_ = controller_.group_with(kEngineName);
    return std::find(group_.begin(), group_.end(), kEngineName) != group_.end();
  }

  // Typing on: the keys come here, and the engine becomes the input method.
  void attach(TypingHookHandlers handlers) {
    {
      std::lock_guard lock(handlers_mutex_);
      handlers_ = std::make_shared<TypingHookHandlers>(std::move(handlers));
    }
    std::lock_guard lock(control_mutex_);
    on_ = true;
    reconnect_until_.reset();
    send(wire::State{true, ""});
    if (const auto current = controller_.current())
      user_source_.seen(*current);
    user_source_.taking();
    controller_.select(kEngineName);
    // Fcitx5 loads the addon as the engine is first selected; its keys come once it calls.
    std::unique_lock wait(connected_mutex_);
    if (!connected_cv_.wait_for(wait, kAddonWait, [&] { return connected_; }))
      TOVK_LOG_WARN(kTarget, "fcitx5: the engine addon has not called yet");
  }

  // Typing off (switched off, the user's choice, the program ending): the user's own input
  // method is selected again before this returns (bounded).
  void detach() {
    {
      std::lock_guard lock(handlers_mutex_);
      handlers_.reset();
    }
    std::lock_guard lock(control_mutex_);
    give_back();
  }

  void end() {
    if (prepare_.joinable())
      prepare_.join();
    std::lock_guard lock(control_mutex_);
    if (on_ || user_source_.keeps_one())
      give_back();
    stop_ = true;
    wake();
    if (thread_.joinable())
      thread_.join();
  }

  // At start, after a run that ended while typing held Fcitx5.
  void mend() {
    std::lock_guard lock(control_mutex_);
    // Typing already on (the bar's switch at start) keeps the kept method for its own end.
    if (on_ || !user_source_.keeps_one() || !controller_.running())
      return;
    const auto current = controller_.current();
    if (!current)
      return;
    if (current->empty() || *current == kEngineName)
      give_back();
    else
      user_source_.given_back(); // the user has set one since
  }

  std::optional<CaretRect> caret() {
    std::lock_guard lock(caret_mutex_);
    return caret_;
  }

  // Sends to the addon, in order with everything sent before; dropped with no addon.
  void send(const wire::Message &message) {
    std::lock_guard lock(io_mutex_);
    if (client_ < 0)
      return;
    if (send_whole(client_, wire::encode(message), kWriteMs))
      return;
    TOVK_LOG_WARN(kTarget, "fcitx5: the engine addon does not take its messages");
    ::shutdown(client_, SHUT_RDWR); // the serving thread sees it close
  }

  // The breaks the program has heard of, for the edits it sends.
  std::uint32_t breaks() const { return breaks_.load(); }

private:
  std::shared_ptr<TypingHookHandlers> current_handlers() {
    std::lock_guard lock(handlers_mutex_);
    return handlers_;
  }

  // control_mutex_ held.
  void give_back() {
    const bool was_on = on_;
    on_ = false;
    const std::string name = user_source_.to_give_back(group_);
    send(wire::State{false, name});
    if (!controller_.running())
      return;
    const auto current = controller_.current();
    if (current && *current != kEngineName && !current->empty() && was_on) {
      user_source_.given_back(); // the user chose one of their own meanwhile
      return;
    }
    if (controller_.select(name)) {
      user_source_.given_back();
      TOVK_LOG_INFO(kTarget, "fcitx5: the input method before typing is selected again");
    } else {
      TOVK_LOG_WARN(kTarget, "fcitx5: could not select the input method before typing ({})", name);
    }
  }

  // The socket only this user reaches: a folder of the user's runtime folder that only the
  // user may enter, the socket itself 0600, and each caller's credentials checked.
  int open_socket() {
    const auto path = runtime_socket();
    if (!path) {
      TOVK_LOG_INFO(kTarget, "fcitx5: no XDG_RUNTIME_DIR, no engine socket");
      return -1;
    }
    const fs::path dir = path->parent_path();
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
      TOVK_LOG_WARN(kTarget, "fcitx5: {} is not a private folder of this user", dir.string());
      return -1;
    }
    sockaddr_un addr{};
    if (path->string().size() >= sizeof addr.sun_path)
      return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      return -1;
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path->c_str());
    ::unlink(path->c_str()); // one program runs at a time (single instance)
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::chmod(path->c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
      TOVK_LOG_WARN(kTarget, "fcitx5: could not open the engine socket: {}", std::strerror(errno));
      ::close(fd);
      return -1;
    }
    return fd;
  }

  void wake() {
    if (wake_[1] >= 0) {
      const char b = 1;
      (void)!::write(wake_[1], &b, 1);
    }
  }

  void run() {
    pthread_setname_np(pthread_self(), "phonetic-fcitx5");
    while (!stop_) {
      pollfd fds[3] = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}, {client_, POLLIN, 0}};
      const int timeout = reconnect_until_ ? 250 : -1;
      ::poll(fds, client_ >= 0 ? 3 : 2, timeout);
      if (fds[0].revents & POLLIN) {
        char buf[64];
        while (::read(wake_[0], buf, sizeof buf) > 0) {
        }
      }
      if (listen_ >= 0 && (fds[1].revents & POLLIN))
        accept_addon();
      if (client_ >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
        read_addon();
      check_reconnect();
    }
    std::lock_guard lock(io_mutex_);
    if (client_ >= 0)
      ::close(client_);
    client_ = -1;
  }

  void accept_addon() {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
      return;
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) {
      TOVK_LOG_WARN(kTarget, "fcitx5: refused a caller of another user");
      ::close(fd);
      return;
    }
    // A newer addon (Fcitx5 restarted) takes over from an older one.
    drop_client();
    std::lock_guard lock(io_mutex_);
    client_ = fd;
    hello_ = false;
    reader_ = wire::FrameReader{};
  }

  void drop_client() {
    bool had = false;
    {
      std::lock_guard lock(io_mutex_);
      if (client_ >= 0) {
        ::close(client_);
        had = hello_;
      }
      client_ = -1;
      hello_ = false;
    }
    {
      std::lock_guard lock(connected_mutex_);
      connected_ = false;
    }
    if (!had)
      return;
    // The addon kept the word in the application as it went.
    if (const auto handlers = current_handlers(); handlers && handlers->on_word_break)
      handlers->on_word_break();
    if (current_handlers())
      reconnect_until_ = std::chrono::steady_clock::now() + kReconnectFor;
  }

  // Typing stays on while Fcitx5 restarts; one that does not come back turns it off.
  void check_reconnect() {
    if (!reconnect_until_)
      return;
    bool connected = false;
    {
      std::lock_guard lock(connected_mutex_);
      connected = connected_;
    }
    if (connected || !current_handlers()) {
      reconnect_until_.reset();
      return;
    }
    if (std::chrono::steady_clock::now() < *reconnect_until_) {
      // A restarted Fcitx5 starts with its own default: select the engine again.
      if (std::unique_lock lock(control_mutex_, std::try_to_lock); lock && on_)
        if (controller_.running())
          controller_.select(kEngineName);
      return;
    }
    reconnect_until_.reset();
    TOVK_LOG_INFO(kTarget, "fcitx5: the framework did not come back");
    if (const auto handlers = current_handlers(); handlers && handlers->on_closed)
      handlers->on_closed();
  }

  void read_addon() {
    char buf[4096];
    bool alive = true;
    while (true) {
      const ssize_t n = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        reader_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        break;
      alive = false;
      break;
    }
    while (true) {
      auto next = reader_.next();
      if (!next) {
        TOVK_LOG_WARN(kTarget, "fcitx5: refused the engine addon's stream: {}", next.error());
        alive = false;
        break;
      }
      if (!*next)
        break;
      if (!handle(**next)) {
        alive = false;
        break;
      }
    }
    if (!alive)
      drop_client();
  }

  // One message of the addon; false when the connection is to be dropped.
  bool handle(const wire::Message &message) {
    if (const auto *m = std::get_if<wire::Hello>(&message)) {
      if (m->version != wire::kVersion) {
        TOVK_LOG_WARN(kTarget, "fcitx5: the engine addon speaks version {}, not {}", m->version,
                      wire::kVersion);
        return false;
      }
      {
        std::lock_guard lock(io_mutex_);
        hello_ = true;
      }
      send(wire::State{current_handlers() != nullptr, ""});
      {
        std::lock_guard lock(connected_mutex_);
        connected_ = true;
      }
      connected_cv_.notify_all();
      return true;
    }
    if (!hello_)
      return false; // anything before the greeting is not the addon
    if (const auto *m = std::get_if<wire::Key>(&message)) {
      remember_caret(m->caret);
      const auto handlers = current_handlers();
      const HookKeyPress press = press_of(*m);
      held_.mark(m->token, press.key == HookKey::enter);
      HookVerdict verdict = HookVerdict::pass;
      if (handlers && handlers->on_key)
        verdict = handlers->on_key(press);
      // Letters build the word; any other key (Control+S too) may be passed by the relay. A
      // key kept back behind owed text is answered once the relay has handed that text over
      // (bounded): passed by the relay, it goes to the application through its own answer,
      // after the text (GTK 4's module drops keys forwarded to it).
      const bool builds_word = press.key == HookKey::letter && !press.control_or_alt;
      if (verdict == HookVerdict::swallow && !builds_word && handlers && handlers->owed &&
          held_.wait(handlers->owed, kHoldAtMost))
        verdict = HookVerdict::pass;
      held_.clear();
      send(wire::Verdict{m->token, verdict == HookVerdict::swallow});
    } else if (const auto *m = std::get_if<wire::WordBreak>(&message)) {
      breaks_ = m->breaks;
      if (const auto handlers = current_handlers(); handlers && handlers->on_word_break)
        handlers->on_word_break();
    } else if (std::holds_alternative<wire::SwitchedAway>(message)) {
      TOVK_LOG_INFO(kTarget, "fcitx5: the desktop switched to another input method");
      {
        std::lock_guard lock(control_mutex_);
        on_ = false;
        user_source_.given_back();
      }
      if (const auto handlers = current_handlers(); handlers && handlers->on_closed)
        handlers->on_closed();
    } else if (const auto *m = std::get_if<wire::Caret>(&message)) {
      remember_caret(m->caret);
    } else {
      return false; // the program's own messages never come from the addon
    }
    return true;
  }

public:
  // The relay passes the key `token` (or Enter, when `token` is 0): true when it is the key
  // being decided or held, which then passes through its own answer.
  bool pass_held(std::uint32_t token) { return held_.pass(token); }

private:
  void remember_caret(const wire::Rect &r) {
    if (r.width == 0 && r.height == 0 && r.x == 0 && r.y == 0)
      return;
    std::lock_guard lock(caret_mutex_);
    caret_ = CaretRect{static_cast<double>(r.x), static_cast<double>(r.y),
                       static_cast<double>(r.width), static_cast<double>(r.height)};
  }

  std::thread thread_;
  std::thread prepare_;
  int wake_[2] = {-1, -1};
  int listen_ = -1;
  std::atomic<bool> stop_{false};

  std::mutex io_mutex_; // client_ and writes to it; hello_
  int client_ = -1;
  bool hello_ = false;
  wire::FrameReader reader_; // serving thread only

  std::mutex connected_mutex_;
  std::condition_variable connected_cv_;
  bool connected_ = false;

  std::mutex handlers_mutex_;
  std::shared_ptr<TypingHookHandlers> handlers_;

  std::mutex caret_mutex_;
  std::optional<CaretRect> caret_;

  HeldKey held_; // the key being answered

  std::atomic<std::uint32_t> breaks_{0};
  std::optional<std::chrono::steady_clock::time_point> reconnect_until_; // serving thread

  std::mutex control_mutex_; // the controller, on_, the user's source, the group
  Controller controller_;
  bool on_ = false;
  UserInputSource user_source_{kEngineName, user_method_file()};
  std::vector<std::string> group_;
};

namespace {

class Fcitx5Hook final : public TypingHook {
public:
  explicit Fcitx5Hook(Fcitx5Typing &fcitx) : fcitx_(fcitx) {}
  ~Fcitx5Hook() override { fcitx_.detach(); }
  bool passes_in_order() const override { return true; }

private:
  Fcitx5Typing &fcitx_;
};

// Every batch goes out on the stream before the relay goes on, ahead of any key answered
// after it.
class Fcitx5Injector final : public KeystrokeInjector {
public:
  explicit Fcitx5Injector(Fcitx5Typing &fcitx) : fcitx_(fcitx) {}
  ~Fcitx5Injector() override {
    // Typing stopped during a word: the word stays as typed.
    fcitx_.send(wire::Commit{fcitx_.breaks(), ""});
  }

  void inject(std::size_t backspaces, std::u32string_view text, bool enter) override {
    if (backspaces > 0 || !text.empty())
      fcitx_.send(
          wire::Edit{fcitx_.breaks(), static_cast<std::uint32_t>(backspaces), utf8::to_utf8(text)});
    if (enter && !fcitx_.pass_held(0))
      fcitx_.send(wire::Enter{});
  }

  void end_word() override { fcitx_.send(wire::Commit{fcitx_.breaks(), ""}); }

  void pass_key(std::uint32_t native) override {
    if (!fcitx_.pass_held(native))
      fcitx_.send(wire::PassKey{native});
  }

private:
  Fcitx5Typing &fcitx_;
};

} // namespace

Fcitx5Typing &fcitx5_typing() {
  // Lives for the whole process; gives the user's input method back as the program ends.
  static auto *fcitx = [] {
    auto *made = new Fcitx5Typing();
    std::atexit([] { fcitx5_typing().end(); });
    return made;
  }();
  return *fcitx;
}

bool fcitx5_available(Fcitx5Typing &fcitx) {
  return fcitx.available();
}

void fcitx5_prepare() {
  if (Controller().running())
    (void)fcitx5_typing();
}

TypingHookFactory fcitx5_typing_hook_factory(Fcitx5Typing &fcitx) {
  return
      [&fcitx](
          TypingHookHandlers handlers) -> std::expected<std::unique_ptr<TypingHook>, std::string> {
        fcitx.attach(std::move(handlers));
        return std::make_unique<Fcitx5Hook>(fcitx);
      };
}

KeystrokeInjectorFactory fcitx5_injector_factory(Fcitx5Typing &fcitx) {
  return [&fcitx]() -> std::expected<std::unique_ptr<KeystrokeInjector>, std::string> {
    return std::make_unique<Fcitx5Injector>(fcitx);
  };
}

std::optional<CaretRect> fcitx5_caret(Fcitx5Typing &fcitx) {
  return fcitx.caret();
}

} // namespace tovk::host::linux_host
