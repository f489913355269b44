#include "speech_bridge/launcher.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <signal.h>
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

#endif // _WIN32

} // namespace
} // namespace tovk::speech
