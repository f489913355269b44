// The phonetic method's operations and its two user files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/atomic_file.h"
#include "base/os.h"
#include "fixtures/phonetic_fixture.h"
#include "phonetic/user_files.h"

#ifndef _WIN32
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace nuvak {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using fixture::code_of;

std::string read_file(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path &file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

class PhoneticMethod : public ::testing::Test {
protected:
  PhoneticMethod() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("nuvak_phonetic_" + std::to_string(tovk::os::process_id()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    config.phonetic_suggestions = true;
    config.user_dir = dir;
  }
  ~PhoneticMethod() override {
    method.reset(); // its last write before the folder goes
    fs::remove_all(dir);
  }

  void build() { method = create_phonetic_typing(config, dict.search(), writing); }
  // The choices made so far, in their file.
  void save() { method->save_user_files(); }

  CandidateList type(std::string_view keys, std::uint8_t selection = 0) {
    CandidateList last = CandidateList::empty();
    for (char c : keys)
      last = method->press_key(code_of(c), 0, selection, tables, config);
    return last;
  }
  std::size_t selected(std::string_view keys) {
    method->reset_input();
    const CandidateList list = type(keys);
    return list.many() ? list.many()->selected_index : SIZE_MAX;
  }
  fs::path selection_file() const { return dir / CANDIDATE_SELECTION_FILE; }
  fs::path autocorrect_file() const { return dir / USER_AUTOCORRECT_FILE; }
  // The selection file's copies set aside as damaged.
  std::vector<fs::path> aside_copies() const {
    std::vector<fs::path> out;
    const std::string prefix = std::string(CANDIDATE_SELECTION_FILE) + ".";
    for (const auto &entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix) && name.ends_with(".bak"))
        out.push_back(entry.path());
    }
    return out;
  }

  fs::path dir;
  fixture::Dictionary dict;
  EngineTables tables = fixture::tables();
  EngineConfig config;
  ChoiceFileWriting writing;
  std::unique_ptr<InputMethod> method;
};

TEST_F(PhoneticMethod, KeysAndBackspaces) {
  build();
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::empty());
  EXPECT_FALSE(method->has_pending_input());

  const CandidateList ami = type("ami");
  ASSERT_NE(ami.many(), nullptr);
  EXPECT_EQ(ami.many()->typed, "ami");
  EXPECT_EQ(ami.many()->candidates, (Texts{"আমি", "🙋", "অমি"}));
  type("r");
  EXPECT_EQ(method->press_backspace(false, tables, config), ami) << "one character erased";

  type("r");
  EXPECT_EQ(method->press_backspace(true, tables, config), CandidateList::empty());
  EXPECT_FALSE(method->has_pending_input()) << "ctrl erases everything";

  type("a");
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::empty());
  EXPECT_FALSE(method->has_pending_input());

  type("am");
  method->reset_input();
  EXPECT_FALSE(method->has_pending_input());

  config.phonetic_suggestions = false;
  EXPECT_EQ(type("ami."), CandidateList::one("আমি।", false));
}

TEST_F(PhoneticMethod, ClosingPunctuationKeepsTheCallersSelection) {
  write_file(selection_file(), R"({"ami":"অমি"})");
  build();
  for (char c : std::string_view("!'),-.:;?]_}\"")) {
    method->reset_input();
    type("ami");
    const CandidateList list = type(std::string(1, c), 4);
    ASSERT_NE(list.many(), nullptr) << c;
    EXPECT_EQ(list.many()->selected_index, 4u) << c;
  }
  // Other keys carry the computed preselection, whatever the caller holds.
  for (char c : std::string_view("(\"k")) {
    method->reset_input();
    const CandidateList list = type(c == 'k' ? "ami" : std::string(1, c) + "ami", 4);
    EXPECT_EQ(list.many()->selected_index, 2u) << c;
  }
}

TEST_F(PhoneticMethod, ANonPreselectedChoiceIsRememberedAndWritten) {
  build();
  type("ami,");
  method->choose_candidate(2, config); // "অমি," while "আমি," was preselected
  EXPECT_FALSE(method->has_pending_input());
  save();
  EXPECT_EQ(read_file(selection_file()), R"({"ami":"অমি"})");
  EXPECT_EQ(fs::directory_iterator(dir)->path(), selection_file()) << "no temporary file is left";
  EXPECT_EQ(selected("ami"), 2u);

  // A method built later reads the choice back.
  build();
  EXPECT_EQ(selected("ami"), 2u);

  // Choosing the preselected candidate writes nothing.
  const auto old_time = fs::last_write_time(selection_file()) - std::chrono::hours(1);
  fs::last_write_time(selection_file(), old_time);
  method->choose_candidate(2, config);
  save();
  EXPECT_EQ(fs::last_write_time(selection_file()), old_time);

  // Nor does any choice without suggestions; the input is emptied all the same.
  config.phonetic_suggestions = false;
  type("ami");
  method->choose_candidate(1, config);
  EXPECT_FALSE(method->has_pending_input());
  save();
  EXPECT_EQ(fs::last_write_time(selection_file()), old_time);
}

TEST_F(PhoneticMethod, ChoicesDerivedThroughSuffixesReachTheFile) {
  write_file(selection_file(), R"({"ami":"অমি"})");
  build();
  type("amike"); // derives অমিকে
  method->reset_input();
  type("kotha");
  method->choose_candidate(1, config);
  save();
  EXPECT_EQ(read_file(selection_file()), R"({"ami":"অমি","amike":"অমিকে","kotha":"💬"})");
}

// Counts the writes of the selection file and makes them as the method would.
struct CountedWrites {
  std::atomic<int> count{0};
  ChoiceFileWriting writing(std::chrono::milliseconds delay) {
    return {delay, [this](const fs::path &file, std::string_view bytes) {
              auto written = tovk::files::write_file_atomically(file, bytes);
              ++count;
              return written;
            }};
  }
};

TEST_F(PhoneticMethod, ChoicesCountAtOnceAndReachTheFileBehindTheKeyInFewWrites) {
  CountedWrites writes;
  writing = writes.writing(std::chrono::hours(1)); // only a save or the end writes
  build();
  type("ami");
  method->choose_candidate(2, config);
  EXPECT_EQ(selected("ami"), 2u) << "the choice counts at once";
  EXPECT_FALSE(fs::exists(selection_file()));
  EXPECT_EQ(writes.count, 0);

  // Many choices, one write.
  for (int i = 0; i < 40; ++i) {
    method->reset_input();
    type(i % 2 ? "ami" : "kotha");
    method->choose_candidate(i % 2 ? 2 : 1 + (i / 2) % 2, config); // never the preselected
  }
  save();
  EXPECT_EQ(writes.count, 1);
  EXPECT_EQ(read_file(selection_file()), R"({"ami":"অমি","kotha":"🗣️"})");
  save();
  EXPECT_EQ(writes.count, 1) << "nothing left to write";

  // Destroying the method writes what it still holds.
  method->reset_input();
  type("kotha");
  method->choose_candidate(1, config);
  EXPECT_EQ(writes.count, 1);
  method.reset();
  EXPECT_EQ(writes.count, 2);
  EXPECT_EQ(read_file(selection_file()), R"({"ami":"অমি","kotha":"💬"})");
}

TEST_F(PhoneticMethod, TheFileIsWrittenAMomentAfterAChoiceWithoutBeingAsked) {
  CountedWrites writes;
  writing = writes.writing(std::chrono::milliseconds(20));
  build();
  type("kotha");
  method->choose_candidate(1, config);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (writes.count == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(writes.count, 1);
  EXPECT_EQ(read_file(selection_file()), R"({"kotha":"💬"})");
}

TEST_F(PhoneticMethod, AStartRemovesWhatKilledWritesOfTheSelectionFileLeft) {
  const std::string left = "." + std::string(CANDIDATE_SELECTION_FILE) + ".4242.7.tmp";
  const std::string other = "." + std::string(USER_AUTOCORRECT_FILE) + ".4242.8.tmp";
  write_file(dir / left, R"({"ami":)");
  write_file(dir / other, "{}");
  write_file(selection_file(), R"({"ami":"অমি"})");
  build();
  EXPECT_FALSE(fs::exists(dir / left));
  EXPECT_TRUE(fs::exists(dir / other)) << "not this file's";
  EXPECT_EQ(selected("ami"), 2u);
}

#ifndef _WIN32
// A name of letters that end in no suffix of the fixture, so no choice is derived from another:
// "qb", "qc", ..., "qcb", ...
std::string choice_name(int n) {
  constexpr std::string_view letters = "bcdfghjlmn";
  std::string digits;
  do {
    digits.insert(digits.begin(), letters[n % 10]);
    n /= 10;
  } while (n > 0);
  return "q" + digits;
}

constexpr int SAVED_CHOICES = 20;

// The child process of the test below: saves some choices, then chooses on, telling each
// one, until it is killed.
TEST(PhoneticMethodChild, DISABLED_ChoosesUntilKilled) {
  const std::optional<std::string> dir = tovk::os::get_env("TOVK_CHOICES_DIR");
  if (!dir)
    GTEST_SKIP();
  EngineConfig config;
  config.phonetic_suggestions = true;
  config.user_dir = tovk::os::path_from_utf8(*dir);
  const EngineTables tables = fixture::tables();
  auto method = create_phonetic_typing(config,
                                       [](std::string_view) {
                                         return std::vector<std::string>{"কথা", "কাজ"};
                                       },
                                       {std::chrono::milliseconds(0), {}});
  auto choose = [&](int n) {
    for (char c : choice_name(n))
      method->press_key(code_of(c), 0, 0, tables, config);
    method->choose_candidate(1, config); // a new name: never the preselected
  };
  for (int n = 0; n < SAVED_CHOICES; ++n)
    choose(n);
  method->save_user_files();
  std::printf("saved\n");
  std::fflush(stdout);
  for (int n = SAVED_CHOICES; n < 100'000; ++n) {
    choose(n);
    std::printf("chose %d\n", n + 1);
    std::fflush(stdout);
  }
}

TEST(PhoneticMethodKilled, LosesAtMostTheLastChoicesAndNeverTheFile) {
  const fs::path dir = fs::temp_directory_path() /
                       ("nuvak_phonetic_killed_" + std::to_string(tovk::os::process_id()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / CANDIDATE_SELECTION_FILE;
  // A large file: its writes take long enough for the kill to fall inside one now and then.
  TextMap earlier;
  for (int n = 0; n < 20'000; ++n)
    earlier.emplace("p" + choice_name(n), "আমি");
  write_file(file, write_user_map(earlier));

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  posix_spawn_file_actions_addclose(&files, out[0]);
  std::string dir_env = "TOVK_CHOICES_DIR=" + dir.string();
  std::vector<char *> envp;
  for (char **e = environ; *e; ++e)
    envp.push_back(*e);
  envp.push_back(dir_env.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char filter[] = "--gtest_filter=PhoneticMethodChild.DISABLED_ChoosesUntilKilled";
  char disabled[] = "--gtest_also_run_disabled_tests";
  char *args[] = {self, filter, disabled, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self, &files, nullptr, args, envp.data());
  posix_spawn_file_actions_destroy(&files);
  close(out[1]);
  ASSERT_EQ(spawned, 0);

  // Killed some choices after the save, wherever its writer then is.
  bool saved = false;
  int chosen = 0;
  FILE *from = fdopen(out[0], "r");
  char line[256];
  while (chosen < SAVED_CHOICES + 40 && std::fgets(line, sizeof line, from)) {
    saved = saved || std::string_view(line) == "saved\n";
    std::sscanf(line, "chose %d", &chosen);
  }
  kill(child, SIGKILL);
  std::fclose(from);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(saved);
  ASSERT_GE(chosen, SAVED_CHOICES + 40);

  // The file is whole, and holds every choice up to some point after the save.
  UserMapFile read = read_user_map(file);
  ASSERT_EQ(read.state, UserMapFile::State::Read) << read.problem;
  for (const auto &[name, value] : earlier)
    ASSERT_EQ(read.map.count(name), 1u) << name;
  int kept = 0;
  while (read.map.contains(choice_name(kept)))
    ++kept;
  EXPECT_GE(kept, SAVED_CHOICES);
  EXPECT_EQ(read.map.size(), earlier.size() + static_cast<std::size_t>(kept))
      << "the choices kept are the first ones";

  // The next start clears what a killed write left.
  EngineConfig config;
  config.user_dir = dir;
  config.phonetic_suggestions = true;
  create_phonetic_typing(config, [](std::string_view) { return std::vector<std::string>{}; });
  for (const auto &entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path(), file) << "left over";
  fs::remove_all(dir);
}
#endif

TEST(UserMapFormat, CompactJsonWithEscapesAndPlainUtf8) {
  const TextMap map = {{"a\"b", "x\\y\n\x01"}, {"ami", "আমি"}};
  EXPECT_EQ(write_user_map(map), R"({"a\"b":"x\\y\n\u0001","ami":"আমি"})");
}

TEST_F(PhoneticMethod, DamagedSelectionFilesAreMovedAsideBeforeTheNextWrite) {
  const struct {
    std::string_view content;
    bool keeps_ami;
  } kCases[] = {
      {"{\"ami\": \"অমি\"", false},        // cut short
      {"[\"ami\", \"অমি\"]", false},       // not an object
      {"{\"ami\": \"\xff\"}", false},      // not UTF-8
      {R"({"x": 5, "ami": "অমি"})", true}, // one bad member: the good ones stay
  };
  // Each case's copy goes beside the earlier ones, none replaced.
  std::vector<fs::path> set_aside;
  for (const auto &c : kCases) {
    write_file(selection_file(), c.content);
    build();
    EXPECT_EQ(selected("ami"), c.keeps_ami ? 2u : 0u) << c.content;
    EXPECT_EQ(read_file(selection_file()), c.content) << "reading changes nothing";

    type("o");
    method->reset_input();
    type("kotha");
    method->choose_candidate(1, config);
    save();
    const std::vector<fs::path> now = aside_copies();
    ASSERT_EQ(now.size(), set_aside.size() + 1) << c.content;
    for (const fs::path &copy : now)
      if (std::find(set_aside.begin(), set_aside.end(), copy) == set_aside.end())
        EXPECT_EQ(read_file(copy), c.content);
    set_aside = now;
    EXPECT_EQ(read_file(selection_file()),
              c.keeps_ami ? R"({"ami":"অমি","kotha":"💬"})" : R"({"kotha":"💬"})");
  }
}

TEST_F(PhoneticMethod, ADamagedSelectionFileRemovedBeforeTheWriteIsWrittenAfresh) {
  write_file(selection_file(), "{\"ami\"");
  build();
  fs::remove(selection_file());
  type("kotha");
  method->choose_candidate(1, config);
  save();
  EXPECT_EQ(read_file(selection_file()), R"({"kotha":"💬"})");
  EXPECT_TRUE(aside_copies().empty());
}

TEST_F(PhoneticMethod, AMissingFolderKeepsChoicesInMemoryUntilAWriteSucceeds) {
  config.user_dir = dir / "later";
  build();
  type("ami");
  method->choose_candidate(2, config);
  save();
  EXPECT_FALSE(fs::exists(config.user_dir));
  EXPECT_EQ(selected("ami"), 2u);

  fs::create_directories(config.user_dir);
  method->reset_input();
  type("kotha");
  method->choose_candidate(1, config);
  save();
  EXPECT_EQ(read_file(config.user_dir / CANDIDATE_SELECTION_FILE), R"({"ami":"অমি","kotha":"💬"})");
}

TEST_F(PhoneticMethod, UserCorrectionsAreReadAndReloadedWhenNewer) {
  write_file(autocorrect_file(), R"({"thx": "Oke", "bad": ["x"]})");
  build();
  EXPECT_EQ(type("thx").many()->candidates.front(), "ওকে") << "good members of a damaged file";
  method->reset_input();

  // Built before the file existed: a file made later is newer than the epoch.
  fs::remove(autocorrect_file());
  build();
  write_file(autocorrect_file(), R"({"ok": "thenks"})");
  method->refresh_user_data(config);
  EXPECT_EQ(type("ok").many()->candidates.front(), "থেঙ্কস");
  method->reset_input();

  // A file whose time is not later than the one read is not reloaded.
  const auto time = fs::last_write_time(autocorrect_file());
  write_file(autocorrect_file(), R"({"tomar": "Oke"})");
  fs::last_write_time(autocorrect_file(), time - std::chrono::hours(1));
  method->refresh_user_data(config);
  EXPECT_EQ(type("tomar").many()->candidates.front(), "তোমার");
  method->reset_input();

  // A removed file changes nothing.
  fs::remove(autocorrect_file());
  method->refresh_user_data(config);
  EXPECT_EQ(type("tomar").many()->candidates.front(), "তোমার");
}

TEST_F(PhoneticMethod, AnAutocorrectFileThatCannotBeReadCountsAsWrittenAtTheEpoch) {
  // A folder in its place: its time can be read, its content cannot.
  fs::create_directory(autocorrect_file());
  const auto folder_time = fs::last_write_time(autocorrect_file());
  build();
  EXPECT_EQ(type("ok").many()->candidates.front(), "ওকে");
  method->reset_input();

#ifndef _WIN32 // the standard library cannot set a folder's time on Windows
  // Still unreadable, and newer: nothing changes.
  fs::last_write_time(autocorrect_file(), folder_time + std::chrono::hours(1));
  method->refresh_user_data(config);
  EXPECT_EQ(type("ok").many()->candidates.front(), "ওকে");
  method->reset_input();
#endif

  // A readable file written before the folder's time is still later than the epoch. (A word
  // typed before keeps its cached candidates, so another word shows the reload.)
  fs::remove(autocorrect_file());
  write_file(autocorrect_file(), R"({"tomar": "thenks"})");
  fs::last_write_time(autocorrect_file(), folder_time - std::chrono::hours(1));
  method->refresh_user_data(config);
  EXPECT_EQ(type("tomar").many()->candidates.front(), "থেঙ্কস");
}

TEST_F(PhoneticMethod, UserFilesAreReadInTheEngineSpelling) {
  // Both files written with য as the letter and the nukta.
  write_file(selection_file(), "{\"amay\":\"অমা\u09AF\u09BC\"}");
  write_file(autocorrect_file(), "{\"ok\":\"আমা\u09AF\u09BC\"}");
  build();
  EXPECT_EQ(selected("amay"), 1u) << "the remembered choice matches the candidate";
  method->reset_input();
  EXPECT_EQ(type("ok").many()->candidates.front(), "আমা\u09DF");
}

TEST_F(PhoneticMethod, AnUnknownKeyCodeIsRefusedWithoutChange) {
  build();
  const CandidateList ami = type("ami");
  set_unknown_key_check(false);
  EXPECT_EQ(method->press_key(14, 0, 0, tables, config), ami);
  EXPECT_EQ(method->press_key(0xA0B0, 0, 0, tables, config), ami);
  set_unknown_key_check(true);
  EXPECT_EQ(type(",").many()->typed, "ami,");
  method->reset_input();
  set_unknown_key_check(false);
  EXPECT_EQ(method->press_key(14, 0, 0, tables, config), CandidateList::empty());
  set_unknown_key_check(true);
#ifndef NDEBUG
  EXPECT_DEATH(method->press_key(14, 0, 0, tables, config), "Got unknown key!");
#endif
}

} // namespace
} // namespace nuvak
