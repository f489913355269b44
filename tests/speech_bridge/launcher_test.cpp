#include "speech_bridge/launcher.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "base/os.h"
#include "fakes/command_call.h"
#include "fakes/event_recorder.h"
#include "fakes/temp_data_dir.h"
#include "host/platform.h"

namespace tovk::speech {
namespace {

// A speech row of the command table, with `app` as the speech browser's services.
fakes::CommandResult call(SpeechServices &app, std::string_view name, nlohmann::json args,
                          std::string_view label) {
  fakes::CommandScope scope;
  scope.services.speech = &app;
  return scope.call(name, std::move(args), label);
}

using nlohmann::json;
using std::chrono::milliseconds;
namespace fs = std::filesystem;

std::string read_text(const fs::path &file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_text(const fs::path &file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

fs::path fresh_dir(std::string_view name) {
  const fs::path dir =
      fs::temp_directory_path() /
      ("tovk-speech-" + std::to_string(tovk::os::process_id()) + "-" + std::string(name));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(BrowserCandidates, FollowTheWindowsFoldersInOrder) {
  using Env = std::map<std::string, std::string, std::less<>>;
  const auto lookup = [](const Env &env) {
    return [env](std::string_view name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end())
        return std::nullopt;
      return it->second;
    };
  };
  const auto paths = [](const std::vector<host::BrowserCandidate> &list) {
    std::vector<std::string> out;
    for (const auto &c : list)
      out.push_back(c.path.string() + " " + c.kind);
    return out;
  };
  EXPECT_EQ(paths(host::windows_browser_candidates(lookup({{"ProgramFiles", "D:\\PF"},
                                                           {"ProgramFiles(x86)", "D:\\PF86"},
                                                           {"LOCALAPPDATA", "C:\\U\\L"}}))),
            (std::vector<std::string>{
                "D:\\PF\\Google\\Chrome\\Application\\chrome.exe chrome",
                "D:\\PF86\\Google\\Chrome\\Application\\chrome.exe chrome",
                "C:\\U\\L\\Google\\Chrome\\Application\\chrome.exe chrome",
                "D:\\PF86\\Microsoft\\Edge\\Application\\msedge.exe edge",
                "D:\\PF\\Microsoft\\Edge\\Application\\msedge.exe edge",
            }));
  // Unset program folders fall back to the standard ones; no LOCALAPPDATA, no row 3.
  EXPECT_EQ(paths(host::windows_browser_candidates(lookup({}))),
            (std::vector<std::string>{
                "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe chrome",
                "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe chrome",
                "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe edge",
                "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe edge",
            }));
  // A user folder named outside ASCII: the path is that UTF-8 text, not the text read
  // through the system code page.
  const std::string local = "C:\\Users\\Zoë আমি\\AppData\\Local";
  const auto named = host::windows_browser_candidates(lookup({{"LOCALAPPDATA", local}}));
  ASSERT_EQ(named.size(), 5u);
  EXPECT_EQ(named[2].path, os::path_from_utf8(local + "\\Google\\Chrome\\Application\\chrome.exe"));
#ifndef _WIN32 // the search path's form on Linux, where its host looks there
  EXPECT_EQ(paths(host::path_browser_candidates("/a::/b")),
            (std::vector<std::string>{"/a/chromium chrome", "/b/chromium chrome",
                                      "/a/chromium-browser chrome", "/b/chromium-browser chrome",
                                      "/a/google-chrome chrome", "/b/google-chrome chrome",
                                      "/a/microsoft-edge edge", "/b/microsoft-edge edge"}));
#endif
}

TEST(BrowserCandidates, TheFirstThatExistsWins) {
  const fs::path dir = fresh_dir("find");
  write_text(dir / "b" / "google-chrome", "");
  write_text(dir / "a" / "microsoft-edge", "");
  const std::vector<host::BrowserCandidate> list = {{dir / "a" / "google-chrome", "chrome"},
                                                    {dir / "b" / "google-chrome", "chrome"},
                                                    {dir / "a" / "microsoft-edge", "edge"}};
  EXPECT_EQ(find_speech_browser(list), (SpeechBrowser{dir / "b" / "google-chrome", "chrome"}));
  EXPECT_EQ(find_speech_browser({{dir / "none" / "chromium", "chrome"}}), std::nullopt);
  fs::remove_all(dir);
}

TEST(BrowserCommandLine, HoldsTheEightArgumentsAndTheLanguageCode) {
  EXPECT_EQ(speech_page_url(4321, "abc", "english"),
            "http://127.0.0.1:4321/speech?token=abc&lang=en-US");
  for (std::string_view other : {"bangla", "English", "", "en"})
    EXPECT_EQ(recognition_language(other), "bn-BD") << other;
  EXPECT_EQ(speech_browser_args("/p/speech-browser-profile", "http://x"),
            (std::vector<std::string>{"--user-data-dir=/p/speech-browser-profile", "--no-first-run",
                                      "--no-default-browser-check", "--disable-sync",
                                      "--disable-extensions", "--window-position=-32000,-32000",
                                      "--window-size=1,1", "--app=http://x"}));
}

TEST(MicrophoneGrant, AddsOneKeyAndKeepsTheRest) {
  const fs::path profile = fresh_dir("grant");
  const fs::path prefs = profile / "Default" / "Preferences";
  const std::string grant = R"({"last_modified":"13376000000000000","setting":1})";

  // No file: a document with only the grant.
  grant_bridge_microphone(profile, 5000);
  EXPECT_EQ(
      read_text(prefs),
      R"({"profile":{"content_settings":{"exceptions":{"media_stream_mic":{"http://127.0.0.1:5000,*":)" +
          grant + "}}}}}");

  // Other settings, an older port and key order survive; the same port is overwritten.
  write_text(prefs,
             R"({"zeta":1,"profile":{"name":"x","content_settings":{"exceptions":)"
             R"({"media_stream_mic":{"http://127.0.0.1:5000,*":{"setting":2}},"cookies":{}}}}})");
  grant_bridge_microphone(profile, 5000);
  grant_bridge_microphone(profile, 6000);
  EXPECT_EQ(
      read_text(prefs),
      R"({"zeta":1,"profile":{"name":"x","content_settings":{"exceptions":{"media_stream_mic":{)"
      R"("http://127.0.0.1:5000,*":)" +
          grant + R"(,"http://127.0.0.1:6000,*":)" + grant + R"(},"cookies":{}}}}})");

  // A null level is made an object.
  write_text(prefs, R"({"profile":{"content_settings":null}})");
  grant_bridge_microphone(profile, 7000);
  EXPECT_EQ(
      read_text(prefs),
      R"({"profile":{"content_settings":{"exceptions":{"media_stream_mic":{"http://127.0.0.1:7000,*":)" +
          grant + "}}}}}");

  // An unexpected shape is left alone.
  for (std::string_view odd : {R"([1])", R"({"profile":{"content_settings":{"exceptions":5}}})",
                               R"({"profile":"text"})"}) {
    write_text(prefs, odd);
    grant_bridge_microphone(profile, 7000);
    EXPECT_EQ(read_text(prefs), odd);
  }

  fs::remove_all(profile);
}

TEST(MicrophoneGrant, ABrokenOrUnreadableFileIsKeptAsideBeforeItIsReplaced) {
  using namespace std::string_view_literals;
  const fs::path profile = fresh_dir("grant-aside");
  const fs::path prefs = profile / "Default" / "Preferences";
  const auto granted = [&](int port) {
    return json::parse(
               read_text(prefs))["profile"]["content_settings"]["exceptions"]["media_stream_mic"]
        .contains(fmt::format("http://127.0.0.1:{},*", port));
  };
  // Broken, broken after a NUL (which the parse once stopped at), and empty.
  for (std::string_view broken : {"{broken"sv, "{\"keep\":1}\0{\"x\""sv, ""sv}) {
    fs::remove_all(profile);
    write_text(prefs, broken);
    grant_bridge_microphone(profile, 8000);
    const auto copies = testing::aside_copies(prefs);
    ASSERT_EQ(copies.size(), 1u) << broken.size();
    EXPECT_EQ(read_text(copies[0]), broken);
    EXPECT_TRUE(granted(8000));
  }

  // Unreadable (here: a folder where the file should be): moved aside whole.
  fs::remove_all(profile);
  write_text(prefs / "inside", "kept");
  grant_bridge_microphone(profile, 8001);
  const auto copies = testing::aside_copies(prefs);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(read_text(copies[0] / "inside"), "kept");
  EXPECT_TRUE(granted(8001));
  fs::remove_all(profile);
}

// The launcher's own cases start stub browsers, shell scripts, through the Linux host's
// process launcher; a Windows host to start browsers there is not written yet.
#ifndef _WIN32

bool process_alive(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// A stub browser: writes its arguments, one a line, and its process id, then runs until it
// is stopped. With `stubborn` it ignores the polite request to stop.
fs::path write_stub_browser(const fs::path &dir, bool stubborn) {
  const fs::path stub = dir / "bin" / "chromium";
  write_text(stub, std::string("#!/bin/sh\n") + (stubborn ? "trap '' TERM\n" : "") +
                       "printf '%s\\n' \"$@\" > \"$0.args.tmp\"\n"
                       "mv \"$0.args.tmp\" \"$0.args\"\n"
                       "while :; do sleep 0.1; done\n");
  fs::permissions(stub, fs::perms::owner_all);
  return stub;
}

class LauncherTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    stop_speech_browser(app);
    bridge.shutdown();
    fs::remove_all(dir);
  }

  // The arguments the stub was started with, once it has written them.
  std::vector<std::string> stub_args(const fs::path &stub) {
    const fs::path file = stub.string() + ".args";
    for (int i = 0; i < 200 && !fs::exists(file); ++i)
      std::this_thread::sleep_for(milliseconds(20));
    std::vector<std::string> lines;
    std::istringstream in(read_text(file));
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    fs::remove(file);
    return lines;
  }
  std::optional<long> running_pid() {
    auto session = bridge.take_session();
    if (!session)
      return std::nullopt;
    const long pid = session->process->pid();
    bridge.put_session(std::move(*session));
    return pid;
  }

  fs::path dir;
  fakes::EventRecorder events;
  SpeechBridge bridge{"<!doctype html><p>page</p>"};
  std::unique_ptr<host::ProcessLauncher> launcher = host::make_platform_process_launcher();
  std::vector<host::BrowserCandidate> candidates;
  SpeechServices app{bridge,
                     events,
                     *launcher,
                     [this] { return candidates; },
                     [this]() -> std::expected<fs::path, std::string> { return dir / "state"; },
                     milliseconds(300)};
};

TEST_F(LauncherTest, LaunchesTheStubOnTheSpeechPageWithAGrantedProfile) {
  const fs::path stub = write_stub_browser(dir, false);
  candidates = {{dir / "missing" / "chrome", "chrome"}, {stub, "edge"}};
  bridge.set_running(false);

  auto kind =
      call(app, "start_web_speech", json{{"sessionId", 9}, {"language", "english"}}, "main");
  ASSERT_TRUE(kind) << kind.error();
  EXPECT_EQ(*kind, json("edge"));
  EXPECT_TRUE(bridge.running());
  EXPECT_EQ(bridge.session_id(), 9u);

  const auto args = stub_args(stub);
  ASSERT_EQ(args.size(), 8u);
  const fs::path profile = dir / "state" / "speech-browser-profile";
  EXPECT_EQ(args[0], "--user-data-dir=" + profile.string());
  EXPECT_EQ(args[5], "--window-position=-32000,-32000");
  const std::string prefix =
      "--app=http://127.0.0.1:" + std::to_string(*bridge.port()) + "/speech?token=";
  ASSERT_TRUE(args[7].starts_with(prefix)) << args[7];
  const std::string token = args[7].substr(prefix.size(), 32);
  EXPECT_EQ(args[7].substr(prefix.size() + 32), "&lang=en-US");
  EXPECT_TRUE(fs::exists(profile / "Default" / "Preferences"));

  // The page behind the URL answers the browser's token.
  httplib::Client c("127.0.0.1", *bridge.port());
  auto page = c.Get("/speech?token=" + token + "&lang=en-US");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

TEST_F(LauncherTest, AStartEndsThePreviousBrowserAndReusesThePort) {
  const fs::path stub = write_stub_browser(dir, false);
  candidates = {{stub, "chrome"}};
  ASSERT_TRUE(start_web_speech(app, 1, "bangla"));
  const auto first_args = stub_args(stub);
  const long first = *running_pid();
  const auto port = bridge.port();

  ASSERT_TRUE(start_web_speech(app, 2, "bangla"));
  EXPECT_FALSE(process_alive(first));
  EXPECT_EQ(bridge.port(), port);
  const auto second_args = stub_args(stub);
  ASSERT_EQ(second_args.size(), 8u);
  EXPECT_TRUE(second_args[7].ends_with("&lang=bn-BD"));
  EXPECT_NE(second_args[7], first_args[7]); // a fresh token

  // Another session's number stops nothing; none stops whatever runs.
  const long second = *running_pid();
  EXPECT_EQ(call(app, "stop_web_speech", json{{"sessionId", 1}}, "main"), json(nullptr));
  EXPECT_TRUE(process_alive(second));
  EXPECT_EQ(call(app, "stop_web_speech", json{{"sessionId", -1}}, "main").error(),
            "invalid args `sessionId` for command `stop_web_speech`: invalid value: integer `-1`, "
            "expected u64");
  EXPECT_TRUE(process_alive(second));
  EXPECT_EQ(call(app, "stop_web_speech", json{{"sessionId", nullptr}}, "main"), json(nullptr));
  EXPECT_FALSE(process_alive(second));
  EXPECT_EQ(bridge.session_id(), std::nullopt);
}

TEST_F(LauncherTest, AStopIsBoundedEvenWhenTheBrowserIgnoresIt) {
  const fs::path stub = write_stub_browser(dir, true);
  candidates = {{stub, "chrome"}};
  ASSERT_TRUE(start_web_speech(app, 5, "bangla"));
  stub_args(stub);
  const long pid = *running_pid();
  EXPECT_EQ(call(app, "stop_web_speech", json{{"sessionId", 5}}, "main"), json(nullptr));
  EXPECT_FALSE(process_alive(pid));
}

// Waits up to 10 s (a loaded machine) for `done`.
template <class Pred> bool eventually(Pred done) {
  for (int i = 0; i < 500 && !done(); ++i)
    std::this_thread::sleep_for(milliseconds(20));
  return done();
}

TEST_F(LauncherTest, ABrowserThatEndsByItselfIsReportedAsExited) {
  // It refuses to start (or crashes, or lacks a speech service) before its page listens.
  write_text(dir / "bin" / "chromium", "#!/bin/sh\nexit 3\n");
  fs::permissions(dir / "bin" / "chromium", fs::perms::owner_all);
  candidates = {{dir / "bin" / "chromium", "chrome"}};
  ASSERT_TRUE(start_web_speech(app, 5, "bangla"));
  const std::string exited =
      R"({"sessionId":5,"kind":"exited","segments":null,"error":null,"fatal":null})";
  EXPECT_TRUE(eventually([&] { return !events.payloads("web-speech-update").empty(); }));
  EXPECT_EQ(events.payloads("web-speech-update"), std::vector<std::string>{exited});
  EXPECT_EQ(bridge.session_id(), std::nullopt);

  // A browser the program stops is not reported.
  const fs::path stub = write_stub_browser(dir, false);
  candidates = {{stub, "chrome"}};
  ASSERT_TRUE(start_web_speech(app, 6, "bangla"));
  stub_args(stub);
  EXPECT_EQ(call(app, "stop_web_speech", json{{"sessionId", 6}}, "main"), json(nullptr));
  std::this_thread::sleep_for(2 * EXIT_CHECK_INTERVAL);
  EXPECT_EQ(events.payloads("web-speech-update"), std::vector<std::string>{exited});
}

TEST_F(LauncherTest, HidingTheWindowThatStartedTheBrowserStopsIt) {
  const fs::path stub = write_stub_browser(dir, true); // even one that ignores the request
  candidates = {{stub, "chrome"}};
  ASSERT_TRUE(
      call(app, "start_web_speech", json{{"sessionId", 8}, {"language", "bangla"}}, "quick-ask"));
  stub_args(stub);
  const long pid = *running_pid();

  // Another window's hide leaves it alone.
  stop_web_speech_of_window(app, "voice-input");
  EXPECT_EQ(bridge.session_id(), 8u);
  EXPECT_TRUE(process_alive(pid));

  // Its own: the page's token is dead at once, its listeners are told, the process ends.
  stop_web_speech_of_window(app, "quick-ask");
  EXPECT_EQ(bridge.session_id(), std::nullopt);
  EXPECT_EQ(events.payloads("web-speech-update"),
            std::vector<std::string>{
                R"({"sessionId":8,"kind":"bye","segments":null,"error":null,"fatal":null})"});
  EXPECT_TRUE(eventually([&] { return !process_alive(pid); }));
}

TEST_F(LauncherTest, FailuresLeaveNoBrowserRunning) {
  const fs::path stub = write_stub_browser(dir, false);
  candidates = {{stub, "chrome"}};
  ASSERT_TRUE(start_web_speech(app, 1, "bangla"));
  const long pid = *running_pid();

  candidates = {{dir / "gone", "chrome"}};
  EXPECT_EQ(start_web_speech(app, 2, "bangla").error(),
            "Chrome or Edge is required for Google-quality Bangla voice typing.");
  EXPECT_FALSE(process_alive(pid));
  EXPECT_EQ(bridge.session_id(), std::nullopt);

  // Found but not startable.
  write_text(dir / "not-a-program", "");
  candidates = {{dir / "not-a-program", "chrome"}};
  const auto failed = start_web_speech(app, 3, "bangla");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("The voice browser window could not start: "))
      << failed.error();
  EXPECT_EQ(bridge.session_id(), std::nullopt);

  app.local_data_dir = []() -> std::expected<fs::path, std::string> {
    return std::unexpected(std::string("Could not find the home folder."));
  };
  candidates = {{stub, "chrome"}};
  EXPECT_EQ(start_web_speech(app, 4, "bangla").error(), "unknown path");

  EXPECT_EQ(call(app, "start_web_speech", json{{"sessionId", 4}}, "main").error(),
            "invalid args `language` for command `start_web_speech`: command start_web_speech "
            "missing required key language");
}

// The program, as a process of its own: starts the speech browser `TOVK_STAND_IN_STUB` on its
// bridge, writes "PORT BROWSER_PID" to `TOVK_STAND_IN_READY` and waits to be killed. Run
// only by BrowserEndsWithTheProgram, through this test program's own file.
TEST(SpeechProgramStandIn, DISABLED_ListensUntilKilled) {
  const char *stub = std::getenv("TOVK_STAND_IN_STUB");
  const char *ready = std::getenv("TOVK_STAND_IN_READY");
  ASSERT_TRUE(stub && ready);
  fakes::EventRecorder events;
  SpeechBridge bridge("<!doctype html><p>page</p>");
  auto launcher = host::make_platform_process_launcher();
  const fs::path dir = fs::path(ready).parent_path();
  SpeechServices app{bridge, events, *launcher,
                     [stub] {
                       return std::vector<host::BrowserCandidate>{{stub, "chrome"}};
                     },
                     [dir]() -> std::expected<fs::path, std::string> { return dir / "state"; }};
  ASSERT_TRUE(start_web_speech(app, 7, "bangla"));
  auto session = bridge.take_session();
  ASSERT_TRUE(session);
  const long browser = session->process->pid();
  bridge.put_session(std::move(*session));
  write_text(fs::path(ready).string() + ".tmp", fmt::format("{} {}", *bridge.port(), browser));
  fs::rename(fs::path(ready).string() + ".tmp", ready);
  while (true)
    ::pause();
}

// A browser that posts what it "hears" to its bridge every 50 ms, each time on a new
// connection, as long as it runs.
fs::path write_posting_browser(const fs::path &dir) {
  const fs::path stub = dir / "bin" / "chromium";
  write_text(stub, R"(#!/bin/bash
url=${!#}
port=${url#*127.0.0.1:}
port=${port%%/*}
token=${url#*token=}
token=${token%%&*}
body='{"type":"result","segments":[{"transcript":"secret","isFinal":true}]}'
while :; do
  printf 'POST /event?token=%s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
    "$token" "${#body}" "$body" 2>/dev/null 3<>"/dev/tcp/127.0.0.1/$port" >&3
  sleep 0.05
done
)");
  fs::permissions(stub, fs::perms::owner_all);
  return stub;
}

// Listens on 127.0.0.1:`port` as soon as it is free (within 5 s); -1 when it never is.
int bind_when_free(std::uint16_t port) {
  for (int i = 0; i < 500; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(fd, 64) == 0)
      return fd;
    ::close(fd);
    std::this_thread::sleep_for(milliseconds(10));
  }
  return -1;
}

// What reaches a listener in `span`: every request's bytes, answered as the bridge would.
std::string serve_as_stranger(int listener, milliseconds span) {
  std::string heard;
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    pollfd wait{listener, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0)
      continue;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    pollfd in{fd, POLLIN, 0};
    char buffer[4096];
    while (::poll(&in, 1, 200) > 0) {
      const auto n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0)
        break;
      heard.append(buffer, static_cast<std::size_t>(n));
      const std::string_view answer =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 40\r\n"
          "Connection: close\r\n\r\n{\"run\":true,\"close\":false,\"clear\":false}";
      (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    ::close(fd);
  }
  return heard;
}

TEST(BrowserEndsWithTheProgram, AKilledProgramTakesItsBrowserAlongAndAStrangerHearsNothing) {
  const fs::path dir = fresh_dir("killed");
  const fs::path stub = write_posting_browser(dir);
  const fs::path ready = dir / "ready";
  ::setenv("TOVK_STAND_IN_STUB", stub.c_str(), 1);
  ::setenv("TOVK_STAND_IN_READY", ready.c_str(), 1);
  auto launcher = host::make_platform_process_launcher();
  auto program =
      launcher->spawn({"/proc/self/exe",
                       {"--gtest_also_run_disabled_tests",
                        "--gtest_filter=SpeechProgramStandIn.DISABLED_ListensUntilKilled"}});
  ASSERT_TRUE(program) << program.error();
  ASSERT_TRUE(eventually([&] { return fs::exists(ready); })) << "the stand-in never listened";
  std::uint16_t port = 0;
  long browser = 0;
  std::istringstream(read_text(ready)) >> port >> browser;
  ASSERT_TRUE(port != 0 && browser > 0) << read_text(ready);
  ASSERT_TRUE(process_alive(browser));
  std::this_thread::sleep_for(milliseconds(300)); // it posts to the bridge meanwhile

  // Killed: nothing of the program runs to stop its browser.
  ASSERT_TRUE(program.value()->kill(true));
  ASSERT_TRUE(program.value()->wait_for(std::chrono::seconds(10)).value_or(std::nullopt));
  const int stranger = bind_when_free(port);
  ASSERT_GE(stranger, 0) << "the port was never freed";
  const std::string heard = serve_as_stranger(stranger, milliseconds(1500));
  ::close(stranger);
  const bool browser_ended = eventually([&] {
    int status = 0;
    (void)::waitpid(static_cast<pid_t>(browser), &status, WNOHANG); // in case it is ours
    return !process_alive(browser);
  });
  if (!browser_ended)
    ::kill(static_cast<pid_t>(browser), SIGKILL);
  EXPECT_TRUE(browser_ended) << "the speech browser outlived the program";
  EXPECT_EQ(heard.find("secret"), std::string::npos) << heard.substr(0, 400);
  fs::remove_all(dir);
}

TEST(BrowserEndsWithTheProgram, AChildTiedToTheProgramOutlivesTheThreadThatStartedIt) {
  auto launcher = host::make_platform_process_launcher();
  std::unique_ptr<host::ChildProcess> child;
  std::thread([&] {
    auto spawned = launcher->spawn({"sleep", {"30"}, /*end_with_program=*/true});
    ASSERT_TRUE(spawned) << spawned.error();
    child = std::move(*spawned);
  }).join();
  ASSERT_TRUE(child);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_TRUE(process_alive(child->pid()));
  EXPECT_TRUE(child->stop(milliseconds(2000)));

  // What cannot start is said, as for any child.
  auto missing = launcher->spawn({"/nonexistent/chromium", {}, true});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Could not start /nonexistent/chromium: No such file or directory");
}

#endif // _WIN32

} // namespace
} // namespace tovk::speech
