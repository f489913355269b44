#include "hotkey/hotkeys.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>

#include <fmt/format.h>

#include "support/log.h"
#include "support/runtime.h"

namespace tovk::hotkey {

namespace {

constexpr std::string_view kTarget = "tovk_lib::hotkey";
constexpr std::string_view kHookTarget = "tovk_lib::hotkey::f1_hook";

struct RoleTexts {
  std::string_view role_name; // in the log, as "writing", "Quick Ask", ...
  std::string_view failed_log;
  std::string_view in_use;
};

constexpr RoleTexts kRoleTexts[] = {
    {"writing", "Failed to register hotkey '{}': {}",
     "Writing shortcut '{}' is already in use. Please choose a different shortcut."},
    {"Quick Ask", "Failed to register Quick Ask hotkey '{}': {}",
     "Quick Ask shortcut '{}' is already in use. Please choose a different shortcut."},
    {"voice", "Failed to register voice hotkey '{}': {}",
     "Voice shortcut '{}' is already in use. Please choose a different shortcut."},
    {"phonetic", "Failed to register phonetic hotkey '{}': {}",
     "Phonetic shortcut '{}' is already in use. Please choose a different shortcut."},
};

const RoleTexts &texts_of(Role role) {
  return kRoleTexts[static_cast<int>(role)];
}

// One registered text, read on every press.
struct Cell {
  mutable std::mutex mutex;
  std::optional<std::string> text;

  std::optional<std::string> get() const {
    std::lock_guard lock(mutex);
    return text;
  }
  void set(std::string value) {
    std::lock_guard lock(mutex);
    text = std::move(value);
  }
};

// The key hook that is running or asked for; each start is a new generation, so a thread
// that ends late clears nothing of a newer one.
struct HookRun {
  std::uint64_t generation = 0;
  std::shared_ptr<host::SingleKeyHook> hook;
  std::string key;
};

struct HookThread {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

// A feature left unset is a wiring fault: no press should find it missing.
ShortcutFeatures required(ShortcutFeatures f) {
  const struct {
    bool set;
    const char *name;
  } entries[] = {
      {static_cast<bool>(f.writing_task), "writing_task"},
      {static_cast<bool>(f.open_voice), "open_voice"},
      {static_cast<bool>(f.start_phonetic_typing), "start_phonetic_typing"},
      {static_cast<bool>(f.stop_phonetic_typing), "stop_phonetic_typing"},
      {static_cast<bool>(f.open_selection_overlay), "open_selection_overlay"},
  };
  for (const auto &e : entries)
    if (!e.set) {
      std::fprintf(stderr, "tovk: the shortcuts were made without %s\n", e.name);
      std::abort();
    }
  return f;
}

} // namespace

struct Hotkeys::Impl : std::enable_shared_from_this<Impl> {
  HotkeyServices services;
  ShortcutFeatures features;

  std::array<Cell, 4> cells;
  // Roles whose shortcut another program held when the set in force was registered.
  std::array<std::atomic<bool>, 4> taken{};
  std::mutex grabs_mutex; // registration runs on one thread; the lock keeps the destructor safe
  std::vector<std::unique_ptr<host::ShortcutGrab>> grabs;

  std::mutex phonetic_mutex; // presses alternate start and stop
  std::atomic<bool> phonetic_on{false};

  // Cleared for good when the program ends: a press or a hooked key starts nothing.
  std::atomic<bool> dispatching{true};
  std::atomic<bool> hook_ready{false};
  std::atomic<bool> hook_running{false};
  mutable std::mutex hook_mutex; // guards the fields below; never held across run()
  std::optional<HookRun> hook;
  std::uint64_t hook_generation = 0;
  std::vector<HookThread> hook_threads;

  Impl(HotkeyServices s, ShortcutFeatures f) : services(std::move(s)), features(std::move(f)) {}

  void spawn(std::function<void()> task) {
    if (services.spawn)
      services.spawn(std::move(task));
    else
      rt::spawn(std::move(task));
  }

  std::optional<host::NativeWindow> foreground() {
    return services.foreground_window ? services.foreground_window() : std::nullopt;
  }

  // ---- Registration ----

  void unregister_all() {
    std::vector<std::unique_ptr<host::ShortcutGrab>> dropped;
    {
      std::lock_guard lock(grabs_mutex);
      dropped.swap(grabs);
    }
    // Given back here, outside the lock.
  }

  std::expected<void, std::string> register_one(const Shortcut &shortcut) {
    if (!services.shortcuts)
      return std::unexpected(std::string(NO_GLOBAL_SHORTCUTS));
    std::weak_ptr<Impl> weak = weak_from_this();
    auto grab = services.shortcuts->grab(shortcut, [weak, shortcut](host::ShortcutState state) {
      if (auto self = weak.lock())
        self->handle(shortcut, state);
    });
    if (!grab)
      return std::unexpected(grab.error());
    std::lock_guard lock(grabs_mutex);
    grabs.push_back(std::move(*grab));
    return {};
  }

  void register_vision(const ParsedSet &set, bool log_failure) {
    auto vision = parse_shortcut(VISION_SHORTCUT);
    for (const Shortcut &s : set.shortcuts)
      if (s == *vision)
        return;
    auto done = register_one(*vision);
    if (!done && log_failure)
      TOVK_LOG_WARN(kTarget, "Vision shortcut Alt+S could not be registered: {}", done.error());
  }

  std::expected<void, std::string> register_set(const ShortcutSet &set) {
    TOVK_LOG_INFO(kTarget, "Registering shortcuts: writing={}, quick_ask={}, voice={}, phonetic={}",
                  set.writing, set.quick_ask, set.voice, set.phonetic);
    auto parsed = validate_shortcuts(set);
    if (!parsed)
      return std::unexpected(parsed.error());

    std::array<std::optional<std::string>, 4> previous;
    for (Role role : ROLES)
      previous[static_cast<int>(role)] = cells[static_cast<int>(role)].get();
    stop_hook();
    unregister_all();

    for (Role role : ROLES) {
      const Shortcut &shortcut = parsed->of(role);
      if (role == Role::voice && is_bare_function_key(shortcut))
        continue; // served by the key hook
      auto done = register_one(shortcut);
      if (done)
        continue;
      const RoleTexts &t = texts_of(role);
      TOVK_LOG_ERROR(kTarget, fmt::runtime(t.failed_log), set.text(role), done.error());
      // Whatever this attempt grabbed goes back before the previous set returns.
      unregister_all();
      restore(previous);
      return std::unexpected(fmt::format(fmt::runtime(t.in_use), set.text(role)));
    }
    register_vision(*parsed, true);
    for (Role role : ROLES) {
      cells[static_cast<int>(role)].set(set.text(role));
      taken[static_cast<int>(role)] = false;
    }
    sync_hook(set.voice);
    TOVK_LOG_INFO(kTarget, "Successfully registered writing, Quick Ask, voice, and phonetic "
                           "shortcuts");
    return {};
  }

  // Each shortcut on its own: a refused one is logged and marked taken, the rest stay.
  std::expected<std::vector<Role>, std::string> register_each(const ShortcutSet &set) {
    TOVK_LOG_INFO(kTarget, "Registering shortcuts: writing={}, quick_ask={}, voice={}, phonetic={}",
                  set.writing, set.quick_ask, set.voice, set.phonetic);
    auto parsed = validate_shortcuts(set);
    if (!parsed)
      return std::unexpected(parsed.error());
    stop_hook();
    unregister_all();
    std::vector<Role> refused;
    for (Role role : ROLES) {
      const Shortcut &shortcut = parsed->of(role);
      bool held = false;
      if (role != Role::voice || !is_bare_function_key(shortcut)) {
        if (auto done = register_one(shortcut); !done) {
          TOVK_LOG_ERROR(kTarget, fmt::runtime(texts_of(role).failed_log), set.text(role),
                         done.error());
          refused.push_back(role);
          held = true;
        }
      }
      taken[static_cast<int>(role)] = held;
    }
    register_vision(*parsed, true);
    for (Role role : ROLES)
      cells[static_cast<int>(role)].set(set.text(role));
    sync_hook(set.voice);
    if (refused.empty())
      TOVK_LOG_INFO(kTarget, "Successfully registered writing, Quick Ask, voice, and phonetic "
                             "shortcuts");
    return refused;
  }

  void restore(const std::array<std::optional<std::string>, 4> &previous) {
    ShortcutSet set;
    std::string *fields[] = {&set.writing, &set.quick_ask, &set.voice, &set.phonetic};
    for (std::size_t i = 0; i < previous.size(); ++i) {
      if (!previous[i])
        return;
      *fields[i] = *previous[i];
    }
    auto parsed = validate_shortcuts(set);
    if (!parsed)
      return;
    for (Role role : ROLES) {
      if (role == Role::voice && is_bare_function_key(parsed->of(role)))
        continue;
      const auto i = static_cast<int>(role);
      if (register_one(parsed->of(role))) {
        taken[i] = false;
        continue;
      }
      // Another program held this one when the previous set came in: it may still.
      if (!taken[i]) {
        TOVK_LOG_ERROR(kTarget,
                       "Could not restore the previous shortcut set after registration failed");
        unregister_all();
        return;
      }
    }
    // The vision shortcut comes back with the set, whichever way the voice key is served.
    register_vision(*parsed, false);
    sync_hook(set.voice);
  }

  // ---- Dispatch ----

  void handle(const Shortcut &pressed, host::ShortcutState state) {
    if (state != host::ShortcutState::pressed || !dispatching)
      return;
    TOVK_LOG_INFO(kTarget, "Global Hotkey Event: {}", host::describe_accelerator(pressed));
    for (Role role : ROLES) {
      auto text = cells[static_cast<int>(role)].get();
      if (!text)
        continue;
      auto parsed = parse_shortcut(*text);
      if (!parsed || *parsed != pressed)
        continue;
      act(role, *text);
      return;
    }
    if (pressed == *parse_shortcut(VISION_SHORTCUT))
      open_overlay();
  }

  void act(Role role, const std::string &text) {
    switch (role) {
    case Role::writing:
      writing(text);
      return;
    case Role::quick_ask:
      quick_ask(text);
      return;
    case Role::voice:
      TOVK_LOG_INFO(kTarget, "Voice hotkey matched: {}", text);
      open_voice();
      return;
    case Role::phonetic:
      phonetic(text);
      return;
    }
  }

  void writing(const std::string &text) {
    TOVK_LOG_INFO(kTarget, "Hotkey matched active shortcut: {}", text);
    const auto front = foreground();
    auto self = shared_from_this();
    spawn([self, text, front] { self->features.writing_task(text, front); });
  }

  void quick_ask(const std::string &text) {
    TOVK_LOG_INFO(kTarget, "Quick Ask hotkey matched: {}", text);
    host::WindowHost *w = services.windows;
    if (!w || !w->exists(QUICK_ASK_WINDOW)) {
      TOVK_LOG_ERROR(kTarget, "Quick Ask window was not found");
      return;
    }
    if (w->is_visible(QUICK_ASK_WINDOW)) {
      (void)w->hide(QUICK_ASK_WINDOW);
      return;
    }
    (void)w->center(QUICK_ASK_WINDOW);
    (void)w->show(QUICK_ASK_WINDOW);
    (void)w->unminimize(QUICK_ASK_WINDOW);
    (void)w->focus(QUICK_ASK_WINDOW);
  }

  // Opens the voice window for the window in front, off the calling thread (a key hook
  // must hand its event back at once).
  void open_voice() {
    const auto front = foreground();
    if (!front) {
      TOVK_LOG_ERROR(kTarget, "Could not open bilingual voice input: {}", NO_VOICE_TARGET);
      return;
    }
    auto self = shared_from_this();
    const host::NativeWindow window = *front;
    spawn([self, window] {
      if (auto opened = self->features.open_voice(window); !opened)
        TOVK_LOG_ERROR(kTarget, "Could not open bilingual voice input: {}", opened.error());
    });
  }

  void phonetic(const std::string &text) {
    TOVK_LOG_INFO(kTarget, "Phonetic hotkey matched: {}", text);
    std::lock_guard lock(phonetic_mutex);
    // The real state when the feature tells it: the bar's switch may have changed it.
    const bool on =
        features.phonetic_typing_on ? features.phonetic_typing_on() : phonetic_on.load();
    if (on) {
      features.stop_phonetic_typing();
      phonetic_on = false;
      return;
    }
    if (auto started = features.start_phonetic_typing(); !started) {
      TOVK_LOG_WARN(kTarget, "Could not start phonetic typing: {}", started.error());
      return;
    }
    phonetic_on = true;
  }

  void open_overlay() {
    TOVK_LOG_INFO(kTarget, "Vision hotkey matched!");
    auto self = shared_from_this();
    spawn([self] { (void)self->features.open_selection_overlay(); });
  }

  // ---- Key hook ----

  host::HookVerdict on_hooked_key(const host::HookedKeyEvent &event) {
    if (!event.down || event.injected || !dispatching)
      return host::HookVerdict::pass;
    TOVK_LOG_INFO(kTarget, "F1 hook triggered, opening voice input");
    open_voice();
    return host::HookVerdict::swallow;
  }

  void reap_threads_locked() {
    for (auto it = hook_threads.begin(); it != hook_threads.end();) {
      if (*it->done) {
        it->thread.join();
        it = hook_threads.erase(it);
      } else {
        ++it;
      }
    }
  }

  void stop_hook() {
    std::lock_guard lock(hook_mutex);
    if (hook) {
      hook->hook->stop();
      hook.reset();
    }
    hook_running = false;
    reap_threads_locked();
  }

  void sync_hook(std::string_view voice_text) {
    auto parsed = parse_shortcut(voice_text);
    if (!parsed || !is_bare_function_key(*parsed)) {
      if (hook_running)
        stop_hook();
      return;
    }
    std::lock_guard lock(hook_mutex);
    if (hook && hook->key == parsed->key)
      return;
    if (!hook_ready || !services.key_hook)
      return;
    if (hook) {
      hook->hook->stop();
      hook.reset();
    }
    auto made = services.key_hook(parsed->key);
    if (!made) {
      TOVK_LOG_ERROR(kHookTarget, "f1_hook: the key hook cannot be made: {}", made.error());
      hook_running = false;
      return;
    }
    const std::uint64_t generation = ++hook_generation;
    std::shared_ptr<host::SingleKeyHook> made_hook = std::move(*made);
    hook = HookRun{generation, made_hook, parsed->key};
    hook_running = true;
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
      std::weak_ptr<Impl> weak = weak_from_this();
      hook_threads.push_back({std::thread([weak, made_hook, generation, done] {
                                pthread_setname_np(pthread_self(), "f1-hook");
                                run_hook(weak, *made_hook, generation);
                                *done = true;
                              }),
                              done});
    } catch (const std::system_error &) {
      hook.reset();
      hook_running = false;
    }
    reap_threads_locked();
  }

  static void run_hook(const std::weak_ptr<Impl> &weak, host::SingleKeyHook &key_hook,
                       std::uint64_t generation) {
    auto ran = key_hook.run([weak](const host::HookedKeyEvent &event) {
      auto self = weak.lock();
      return self ? self->on_hooked_key(event) : host::HookVerdict::pass;
    });
    if (!ran)
      TOVK_LOG_ERROR(kHookTarget, "f1_hook: the key hook could not be installed: {}", ran.error());
    auto self = weak.lock();
    if (!self)
      return;
    std::lock_guard lock(self->hook_mutex);
    // Only this generation's own state: a newer hook may already run.
    if (self->hook && self->hook->generation == generation) {
      self->hook.reset();
      self->hook_running = false;
    }
  }

  // A registration still in flight may grab again; those grabs go with the Hotkeys.
  void stop_dispatch() {
    dispatching = false;
    {
      std::lock_guard lock(hook_mutex);
      hook_ready = false; // no registration starts the hook again
    }
    stop_hook();
    unregister_all();
  }

  void shut_down() {
    std::vector<HookThread> threads;
    {
      std::lock_guard lock(hook_mutex);
      if (hook) {
        hook->hook->stop();
        hook.reset();
      }
      hook_running = false;
      threads.swap(hook_threads);
    }
    for (HookThread &t : threads)
      t.thread.join();
    unregister_all();
  }
};

std::string shortcut_in_use_text(Role role, std::string_view text) {
  return fmt::format(fmt::runtime(texts_of(role).in_use), text);
}

Hotkeys::Hotkeys(HotkeyServices services, ShortcutFeatures features)
    : impl_(std::make_shared<Impl>(std::move(services), required(std::move(features)))) {}

Hotkeys::~Hotkeys() {
  impl_->shut_down();
}

std::expected<void, std::string> Hotkeys::register_shortcuts(const ShortcutSet &set) {
  return impl_->register_set(set);
}

std::expected<std::vector<Role>, std::string>
Hotkeys::register_shortcuts_each(const ShortcutSet &set) {
  return impl_->register_each(set);
}

std::vector<Role> Hotkeys::taken_roles() const {
  std::vector<Role> roles;
  for (Role role : ROLES)
    if (impl_->taken[static_cast<int>(role)])
      roles.push_back(role);
  return roles;
}

std::optional<std::string> Hotkeys::registered(Role role) const {
  return impl_->cells[static_cast<int>(role)].get();
}

void Hotkeys::handle_global_shortcut(const Shortcut &pressed, host::ShortcutState state) {
  impl_->handle(pressed, state);
}

bool Hotkeys::phonetic_hotkey_on() const {
  return impl_->phonetic_on.load();
}

void Hotkeys::init_voice_key_hook() {
  impl_->hook_ready = true;
}

void Hotkeys::stop_dispatch() {
  impl_->stop_dispatch();
}

void Hotkeys::sync_voice_key_hook(std::string_view voice_text) {
  impl_->sync_hook(voice_text);
}

void Hotkeys::stop_voice_key_hook() {
  impl_->stop_hook();
}

bool Hotkeys::voice_key_hook_running() const {
  return impl_->hook_running.load();
}

} // namespace tovk::hotkey
