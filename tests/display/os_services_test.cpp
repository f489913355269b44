// The Linux back-ends that need no display: the autostart entry, the single-instance lock
// and socket, child processes, and the browser the program opens addresses in.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/linux/autostart_xdg.h"
#include "host/linux/single_instance_unix.h"
#include "host/linux/web_process_env.h"
#include "host/platform.h"

namespace tovk::host::linux_host {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
  TempDir() {
    char name[] = "/tmp/tovk-os-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path &path() const { return path_; }

private:
  fs::path path_;
};

std::string read_all(const fs::path &path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Autostart, EntryPathFollowsXdgConfigHome) {
  EXPECT_EQ(autostart_entry_path("/cfg", "/home/u").value(),
            fs::path("/cfg/autostart/com.tovk.app.desktop"));
  // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
  EXPECT_EQ(autostart_entry_path("rel", "/home/u").value(),
            fs::path("/home/u/.config/autostart/com.tovk.app.desktop"));
  EXPECT_EQ(autostart_entry_path(std::nullopt, "/home/u").value(),
            fs::path("/home/u/.config/autostart/com.tovk.app.desktop"));
  EXPECT_EQ(autostart_entry_path(std::nullopt, std::nullopt).error(),
            "Could not find the home folder.");
}

TEST(Autostart, ExecLineQuotesWhatItMust) {
  const struct {
    std::string_view arg, exec;
  } kCases[] = {
      {"/opt/tovk/tovk", "/opt/tovk/tovk"},
      {"--silently", "--silently"},
      {"/opt/My Apps/tovk", "\"/opt/My Apps/tovk\""},
      {"/opt/a\"b$c`d", "\"/opt/a\\\\\"b\\\\$c\\\\`d\""}, // \" in Exec, \\" as a string
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/100%", "/opt/100%%"},
      {"", "\"\""},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(quote_exec_argument(c.arg), c.exec) << c.arg;
  const std::string text =
      autostart_entry_text("/opt/My Apps/tovk", {"--silently"}, "/home/u/icons/tovra.png");
  EXPECT_NE(text.find("\nExec=\"/opt/My Apps/tovk\" --silently\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=/home/u/icons/tovra.png\n"), std::string::npos);
  EXPECT_EQ(autostart_entry_text("/x", {}).find("Icon="), std::string::npos);
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n"));
}

TEST(Autostart, EnabledUnlessHiddenOrSwitchedOff) {
  EXPECT_TRUE(autostart_entry_enabled(autostart_entry_text("/x", {})));
  EXPECT_FALSE(autostart_entry_enabled("[Desktop Entry]\nHidden=true\n"));
  EXPECT_FALSE(autostart_entry_enabled("[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n"));
  EXPECT_TRUE(autostart_entry_enabled("[Other]\nHidden=true\n[Desktop Entry]\nExec=x\n"));
}

TEST(Autostart, EnableWritesTheEntryAndDisableRemovesIt) {
  TempDir dir;
  const fs::path entry = dir.path() / "config/autostart/com.tovk.app.desktop";
  auto login = make_xdg_launch_at_login(entry, "/opt/tovk/tovk");
  EXPECT_FALSE(login->is_enabled().value());
  ASSERT_TRUE(login->enable().has_value());
  EXPECT_TRUE(login->is_enabled().value());
  EXPECT_NE(read_all(entry).find("Exec=/opt/tovk/tovk --silently\n"), std::string::npos);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()),
            1);
  // A user who switched the entry off in their desktop's settings sees it off.
  std::ofstream(entry) << "[Desktop Entry]\nHidden=true\n";
  EXPECT_FALSE(login->is_enabled().value());
  ASSERT_TRUE(login->enable().has_value()); // and enabling switches it on again
  EXPECT_TRUE(login->is_enabled().value());
  ASSERT_TRUE(login->disable().has_value());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(login->disable().has_value()); // absent: still a success
}

TEST(SingleInstance, FallbackFolderMustBePrivate) {
  TempDir dir;
  auto made = single_instance_dir(std::nullopt, "com.tovk.app", dir.path());
  ASSERT_TRUE(made) << made.error();
  struct stat st {};
  ASSERT_EQ(stat(made->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A runtime folder that others may enter is not used.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(single_instance_dir(dir.path().string(), "com.tovk.app", dir.path()).value(), *made);
  // A fallback someone opened up is refused, not used.
  chmod(made->c_str(), 0777);
  EXPECT_EQ(single_instance_dir(std::nullopt, "com.tovk.app", dir.path()).error(),
            "The folder " + made->string() + " for the single-instance lock is not private.");
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(single_instance_dir(dir.path().string(), "com.tovk.app", dir.path()).value(),
            dir.path());
}

TEST(SingleInstance, SecondLaunchHandsItsArgumentsToTheFirst) {
  TempDir dir;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<LaunchRequest> received;
  auto first = make_unix_single_instance(dir.path(), "app", std::chrono::seconds(3));
  auto guard = first->claim({{"tovk"}, "/"}, [&](LaunchRequest request) {
    std::lock_guard lock(mutex);
    received.push_back(std::move(request));
    arrived.notify_all();
  });
  ASSERT_TRUE(guard) << guard.error();
  ASSERT_NE(*guard, nullptr);

  const LaunchRequest second_self{{"tovk", "--silently"}, "/home/u"};
  auto second = make_unix_single_instance(dir.path(), "app", std::chrono::seconds(3));
  auto answer = second->claim(second_self, [](LaunchRequest) {});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, nullptr); // told the first: this launch should exit 0
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return !received.empty(); }));
    EXPECT_EQ(received.front(), second_self);
  }

  // A malformed message is dropped and the first keeps serving.
  {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir.path() / "app.sock").c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_GT(write(fd, "garbage\n", 8), 0);
    close(fd);
  }
  ASSERT_EQ(second->claim(second_self, [](LaunchRequest) {}).value(), nullptr);

  // Once the first ends, the next launch becomes the first, over the stale files.
  guard->reset();
  auto next = second->claim(second_self, [](LaunchRequest) {});
  ASSERT_TRUE(next);
  EXPECT_NE(*next, nullptr);
}

TEST(SingleInstance, LockHolderThatNeverAnswersIsAnError) {
  TempDir dir;
  const fs::path lock_path = dir.path() / "app.lock";
  int fd = open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  auto instance = make_unix_single_instance(dir.path(), "app", std::chrono::milliseconds(200));
  EXPECT_EQ(instance->claim({{"tovk"}, "/"}, [](LaunchRequest) {}).error(),
            "Another Tovra is running but did not answer.");
  close(fd);
}

// A launch while the first instance is closing is not handed to it (nothing would answer
// it): it waits for the first to end, then starts on its own; a first that never ends is
// an error once the wait runs out.
TEST(SingleInstance, LaunchWhileTheFirstIsClosingWaitsAndThenStarts) {
  TempDir dir;
  std::atomic<int> handed_over = 0;
  auto first = make_unix_single_instance(dir.path(), "app");
  auto guard = first->claim({{"tovk"}, "/"}, [&](LaunchRequest) { ++handed_over; });
  ASSERT_TRUE(guard && *guard);
  (*guard)->closing();

  auto second = make_unix_single_instance(dir.path(), "app", std::chrono::seconds(3),
                                          std::chrono::seconds(20));
  auto claimed = std::async(std::launch::async, [&] {
    return second->claim({{"tovk"}, "/"}, [](LaunchRequest) {});
  });
  EXPECT_EQ(claimed.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  guard->reset();
  auto next = claimed.get();
  ASSERT_TRUE(next) << next.error();
  EXPECT_NE(*next, nullptr); // the lock is this launch's now
  EXPECT_EQ(handed_over, 0);

  (*next)->closing();
  auto third = make_unix_single_instance(dir.path(), "app", std::chrono::seconds(3),
                                         std::chrono::milliseconds(300));
  EXPECT_EQ(third->claim({{"tovk"}, "/"}, [](LaunchRequest) {}).error(),
            "Another Tovra is closing but did not end.");
}

TEST(ChildProcess, WaitIsBoundedAndKillEndsTheProcess) {
  auto launcher = make_platform_process_launcher();
  auto child = launcher->spawn({"sleep", {"30"}});
  ASSERT_TRUE(child) << child.error();
  const auto start = std::chrono::steady_clock::now();
  auto waited = (*child)->wait_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(waited);
  EXPECT_FALSE(waited->has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_TRUE((*child)->kill(false).has_value());
  auto ended = (*child)->wait_for(std::chrono::seconds(10));
  ASSERT_TRUE(ended && ended->has_value());
  EXPECT_EQ(**ended, 128 + SIGTERM);
  EXPECT_TRUE((*child)->kill(true).has_value()); // already ended: fine
}

TEST(ChildProcess, ArgumentsArePassedVerbatimWithoutAShell) {
  TempDir dir;
  const fs::path out = dir.path() / "out";
  auto launcher = make_platform_process_launcher();
  // If a shell saw this, `$(...)` and `;` would run; the program must receive it as is.
  const std::string tricky = "a b; $(touch " + (dir.path() / "pwned").string() + ") 'q'";
  auto child = launcher->spawn(
      {"/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out.string()}});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ((*child)->wait_for(std::chrono::seconds(10)).value(), std::optional<int>(0));
  EXPECT_EQ(read_all(out), tricky);
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));

  auto missing = launcher->spawn({"/nonexistent/program", {}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Could not start /nonexistent/program: No such file or directory");
}

// What the program chose for its own web processes stays with them: the user's browser,
// started to open an address, gets the environment without it, and the user's own
// environment goes on to the browser.
TEST(UrlOpener, TheBrowserDoesNotInheritWhatTheProgramSetForItsWebProcesses) {
  TempDir dir;
  const fs::path seen = dir.path() / "env";
  const fs::path browser = dir.path() / "browser.sh";
  std::ofstream(browser) << "#!/bin/sh\nenv > '" << seen.string() << ".part' && mv '"
                         << seen.string() << ".part' '" << seen.string() << "'\n";
  fs::permissions(browser, fs::perms::owner_all);
  fs::create_directories(dir.path() / "data/applications");
  fs::create_directories(dir.path() / "config");
  std::ofstream(dir.path() / "data/applications/tovk-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << browser.string()
      << " %u\nMimeType=x-scheme-handler/https;\n";
  std::ofstream(dir.path() / "config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/https=tovk-test-browser.desktop\n";
  ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
  ::unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  ::setenv("TOVK_TEST_USERS_OWN", "kept", 1);

  set_web_process_env();
  ASSERT_STREQ(::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
  auto opened = make_platform_url_opener()->open_url("https://example.com/");
  ASSERT_TRUE(opened) << opened.error();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(seen) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string env = read_all(seen);
  ASSERT_FALSE(env.empty()) << "the browser did not start";
  EXPECT_EQ(env.find("WEBKIT_DISABLE_COMPOSITING_MODE"), std::string::npos);
  EXPECT_NE(env.find("TOVK_TEST_USERS_OWN=kept"), std::string::npos);
}

// The same for the children the program starts itself, such as the speech browser: they get
// the user's environment, not the settings meant for the program's web processes.
TEST(ChildEnvironment, LeavesOutWhatTheProgramSetForItsWebProcesses) {
  TempDir dir;
  const fs::path out = dir.path() / "env";
  ::setenv("TOVK_TEST_USERS_OWN", "kept", 1);
  set_web_process_env();
  const std::vector<std::string> ours = web_process_env_names();
  ASSERT_FALSE(ours.empty());
  for (const std::string &name : ours)
    ASSERT_NE(::getenv(name.c_str()), nullptr) << name;
  auto launcher = make_platform_process_launcher();
  for (const bool tied : {false, true}) {
    auto child = launcher->spawn({"/bin/sh", {"-c", "env > \"$1\"", "sh", out.string()}, tied});
    ASSERT_TRUE(child) << child.error();
    EXPECT_EQ((*child)->wait_for(std::chrono::seconds(10)).value(), std::optional<int>(0));
    const std::string env = read_all(out);
    for (const std::string &name : ours)
      EXPECT_EQ(env.find(name + "="), std::string::npos) << name << (tied ? " (tied)" : "");
    EXPECT_NE(env.find("TOVK_TEST_USERS_OWN=kept"), std::string::npos);
  }
}

} // namespace
} // namespace tovk::host::linux_host
