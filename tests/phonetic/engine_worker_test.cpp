// The engine worker over a scripted engine: key codes, the answer's shape, the cache,
// deadlines, start failures; and the real engine for common words.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "base/os.h"
#include "phonetic/engine_worker.h"
#include "support/paths.h"

namespace tovk::phonetic {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answers each word by a script; counts key presses and records choices. The counters are
// read by the test thread while the worker runs, hence atomics.
struct Script {
  std::map<std::string, nuvak::CandidateList> answers;
  std::atomic<int> presses{0};
  std::atomic<int> words_completed{0};
  std::chrono::milliseconds delay_per_word{0};
  std::mutex mutex;
  std::vector<std::pair<std::string, std::size_t>> chosen;
};

class ScriptedEngine final : public PhoneticEngine {
public:
  explicit ScriptedEngine(Script &script) : script_(script) {}
  nuvak::CandidateList press_key(std::uint16_t key) override {
    ++script_.presses;
    for (char c = 0x20; c < 0x7f; ++c)
      if (phonetic_key_code(static_cast<unsigned char>(c)) == key) {
        typed_ += c;
        break;
      }
    auto it = script_.answers.find(typed_);
    if (it == script_.answers.end())
      return nuvak::CandidateList{nuvak::CandidateList::Many{typed_, {"<" + typed_ + ">"}, 0}};
    if (script_.delay_per_word.count() > 0)
      std::this_thread::sleep_for(script_.delay_per_word);
    ++script_.words_completed;
    return it->second;
  }
  void choose_candidate(std::size_t index) override {
    std::lock_guard lock(script_.mutex);
    script_.chosen.emplace_back(typed_, index);
    typed_.clear();
  }
  void reset_input() override { typed_.clear(); }

private:
  Script &script_;
  std::string typed_;
};

PhoneticEngineFactory scripted(Script &script) {
  return [&script]() -> std::expected<std::unique_ptr<PhoneticEngine>, std::string> {
    return std::make_unique<ScriptedEngine>(script);
  };
}

nuvak::CandidateList many(std::vector<std::string> c, std::size_t selected = 0) {
  return {nuvak::CandidateList::Many{"", std::move(c), selected}};
}

Clock::time_point soon() {
  return Clock::now() + 2s;
}

PhoneticSuggestions suggest_ok(PhoneticWorker &worker, std::string word) {
  auto reply = worker.suggest(std::move(word), soon());
  EXPECT_TRUE(reply && *reply);
  return reply && *reply ? **reply : PhoneticSuggestions{};
}

TEST(PhoneticKeyCode, MapsTheRomanCharactersOnly) {
  const struct {
    char32_t c;
    std::optional<std::uint16_t> code;
  } cases[] = {
      {U'1', 2},       {U'9', 10},     {U'0', 11},     {U'`', 41},
      {U'a', 0xA096},  {U'z', 0xA0AF}, {U'A', 0xA0B4}, {U'Z', 0xA0CD},
      {U' ', {}},      {U',', {}},     {U'~', {}},     {U'\u09E7', {}} /* Bangla one */,
      {U'\u0986', {}}, {U'\0', {}},    {U'[', {}},     {U'@', {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(phonetic_key_code(c.c), c.code) << static_cast<std::uint32_t>(c.c);
}

TEST(ComputeSuggestions, RefusesWordsWithoutKeyCodesBeforePressingAnything) {
  Script script;
  ScriptedEngine engine(script);
  for (std::string_view word : {"", "ami bhalo", "ami,", "\xE0\xA6\x86mi", "a\xC3\xA9"}) {
    auto answer = compute_phonetic_suggestions(engine, word);
    ASSERT_FALSE(answer) << word;
    EXPECT_EQ(answer.error(), kUnsupportedCharacters);
  }
  EXPECT_EQ(script.presses, 0);
}

TEST(ComputeSuggestions, ShapesTheLastList) {
  Script script;
  script.answers.insert_or_assign("ami", many({"1", "2", "3", "4", "5", "6", "7", "8"}, 6));
  script.answers.insert_or_assign("tumi", many({"t1", "t2", "t3"}, 2));
  script.answers.insert_or_assign("01`9", nuvak::CandidateList::one("x", false));
  script.answers.insert_or_assign("qq", many({}));
  ScriptedEngine engine(script);
  EXPECT_EQ(compute_phonetic_suggestions(engine, "ami"),
            (PhoneticSuggestions{{"1", "2", "3", "4", "5"}, 0}));
  EXPECT_EQ(compute_phonetic_suggestions(engine, "tumi"),
            (PhoneticSuggestions{{"t1", "t2", "t3"}, 2}));
  EXPECT_EQ(compute_phonetic_suggestions(engine, "01`9"), (PhoneticSuggestions{{"x"}, 0}));
  EXPECT_EQ(compute_phonetic_suggestions(engine, "qq"), (PhoneticSuggestions{{}, 0}));
  EXPECT_EQ(to_json(PhoneticSuggestions{{"a", "b"}, 1}).dump(),
            R"({"suggestions":["a","b"],"selected_index":1})");
}

TEST(ComputeSuggestions, PressesNothingForARunLongerThanAWord) {
  Script script;
  ScriptedEngine engine(script);
  const std::string longest(MAX_QUERY_LETTERS, 'a');
  EXPECT_EQ(compute_phonetic_suggestions(engine, longest),
            (PhoneticSuggestions{{"<" + longest + ">"}, 0}));
  EXPECT_EQ(script.presses, static_cast<int>(MAX_QUERY_LETTERS));
  // A pasted token: every press would look up the whole run again.
  for (std::size_t n : {MAX_QUERY_LETTERS + 1, std::size_t{3000}}) {
    EXPECT_EQ(compute_phonetic_suggestions(engine, std::string(n, 'a')), (PhoneticSuggestions{}))
        << n;
    EXPECT_EQ(script.presses, static_cast<int>(MAX_QUERY_LETTERS)) << n;
  }
  EXPECT_EQ(compute_phonetic_suggestions(engine, std::string(3000, 'a') + ",").error(),
            kUnsupportedCharacters);
}

TEST(PhoneticWorker, AnswersRepeatsFromTheCacheUntilAChoiceIsRemembered) {
  Script script;
  script.answers.insert_or_assign("ami", many({"a1", "a2"}));
  script.answers.insert_or_assign("Ami", many({"A1"}));
  auto worker = PhoneticWorker::start(scripted(script));
  ASSERT_TRUE(worker);
  const auto first = suggest_ok(**worker, "ami");
  EXPECT_EQ(first, (PhoneticSuggestions{{"a1", "a2"}, 0}));
  EXPECT_EQ(suggest_ok(**worker, "ami"), first);
  EXPECT_EQ(script.words_completed, 1);
  EXPECT_EQ(suggest_ok(**worker, "Ami"), (PhoneticSuggestions{{"A1"}, 0}));
  EXPECT_EQ(script.words_completed, 2) << "case matters";

  auto remembered = (*worker)->remember("ami", 1, soon());
  ASSERT_TRUE(remembered && *remembered);
  EXPECT_EQ(script.chosen, (std::vector<std::pair<std::string, std::size_t>>{{"ami", 1}}));
  suggest_ok(**worker, "ami");
  EXPECT_EQ(script.words_completed, 4) << "remember computes, then the entry is gone";
}

TEST(PhoneticWorker, EmptiesTheWholeCacheWhenFull) {
  Script script;
  auto worker = PhoneticWorker::start(scripted(script));
  ASSERT_TRUE(worker);
  for (int i = 0; i < 256; ++i)
    suggest_ok(**worker, "w" + std::to_string(i));
  suggest_ok(**worker, "w5"); // a hit is not a new word
  const int before = script.presses;
  suggest_ok(**worker, "fresh"); // empties, then holds "fresh" alone
  suggest_ok(**worker, "fresh");
  EXPECT_EQ(script.presses, before + 5);
  suggest_ok(**worker, "w0");
  EXPECT_EQ(script.presses, before + 5 + 2) << "w0 was dropped with the rest";
}

TEST(PhoneticWorker, RememberChecksTheIndexAndErrorsAreNotCached) {
  Script script;
  script.answers.insert_or_assign("ami", many({"1", "2", "3", "4", "5", "6", "7"}));
  auto worker = PhoneticWorker::start(scripted(script));
  ASSERT_TRUE(worker);
  auto out = (*worker)->remember("ami", 5, soon());
  ASSERT_TRUE(out && !*out);
  EXPECT_EQ(out->error(), kCandidateOutOfRange);
  out = (*worker)->remember("ami", 4, soon());
  EXPECT_TRUE(out && *out);
  out = (*worker)->remember("a b", 0, soon());
  ASSERT_TRUE(out && !*out);
  EXPECT_EQ(out->error(), kUnsupportedCharacters);
  for (int i = 0; i < 2; ++i) {
    auto bad = (*worker)->suggest("a,", soon());
    ASSERT_TRUE(bad && !*bad);
    EXPECT_EQ(bad->error(), kUnsupportedCharacters);
  }
}

TEST(PhoneticWorker, ALateAnswerStillFillsTheCache) {
  Script script;
  script.answers.insert_or_assign("ami", many({"late"}));
  script.delay_per_word = 150ms;
  auto worker = PhoneticWorker::start(scripted(script));
  ASSERT_TRUE(worker);
  auto reply = (*worker)->suggest("ami", Clock::now() + 20ms);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), WaitFailure::timed_out);
  EXPECT_EQ(suggest_ok(**worker, "ami"), (PhoneticSuggestions{{"late"}, 0}));
  EXPECT_EQ(script.words_completed, 1);
}

TEST(PhoneticWorker, AnEngineThatCannotBeBuiltLeavesTheWorkerGone) {
  auto worker =
      PhoneticWorker::start([]() -> std::expected<std::unique_ptr<PhoneticEngine>, std::string> {
        std::this_thread::sleep_for(20ms);
        return std::unexpected(std::string("broken data"));
      });
  ASSERT_TRUE(worker);
  auto queued = (*worker)->suggest("ami", soon()); // queued before the build fails
  ASSERT_FALSE(queued);
  EXPECT_EQ(queued.error(), WaitFailure::closed);
  auto later = (*worker)->suggest("ami", soon());
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), WaitFailure::not_sent);
}

// Answers every word after a busy wait of a few microseconds that changes from one word to
// the next, so that with several requesters queued the replies land at every point of a
// requester's way into its wait.
class BusyEngine final : public PhoneticEngine {
public:
  nuvak::CandidateList press_key(std::uint16_t) override {
    const auto until = Clock::now() + std::chrono::nanoseconds((++words_ * 997) % 20'000);
    while (Clock::now() < until) {
    }
    return many({"x"});
  }
  void choose_candidate(std::size_t) override {}
  void reset_input() override {}

private:
  std::uint64_t words_ = 0;
};

TEST(PhoneticWorker, FastRepliesAlwaysWakeTheRequester) {
  auto worker =
      PhoneticWorker::start([]() -> std::expected<std::unique_ptr<PhoneticEngine>, std::string> {
        return std::make_unique<BusyEngine>();
      });
  ASSERT_TRUE(worker);
  // A reply that wakes nobody shows only as a requester that sleeps to its deadline; no
  // answer of this engine comes near it.
  constexpr auto kDeadline = 1500ms;
  const auto stop = Clock::now() + 2s;
  std::atomic<int> round_trips{0};
  std::atomic<int> late{0};
  std::vector<std::thread> requesters;
  for (int t = 0; t < 4; ++t)
    requesters.emplace_back([&] {
      while (Clock::now() < stop && late == 0) {
        const auto sent = Clock::now();
        auto reply = (*worker)->remember("a", 0, sent + kDeadline);
        if (!reply || !*reply || Clock::now() - sent >= kDeadline)
          ++late;
        ++round_trips;
      }
    });
  for (auto &r : requesters)
    r.join();
  EXPECT_EQ(late, 0) << "of " << round_trips << " round trips";
  EXPECT_GT(round_trips, 0);
}

TEST(PhoneticEngineService, AStartFailureHoldsForGood) {
  int starts = 0;
  PhoneticEngineService service(
      [&]() -> std::expected<std::shared_ptr<PhoneticWorker>, std::string> {
        ++starts;
        return std::unexpected(std::string(kUnknownPath));
      });
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(service.ensure().error(), kUnknownPath);
    EXPECT_EQ(service.request_suggestions("ami").error(), kUnknownPath);
    EXPECT_EQ(service.record_choice("ami", 0).error(), kUnknownPath);
    EXPECT_EQ(service.quick_suggestions("ami"), std::nullopt);
    service.quick_record_choice("ami", 0);
  }
  EXPECT_EQ(starts, 1);
}

TEST(PhoneticEngineService, QuickPathOpensOnlyThroughEnsure) {
  Script script;
  script.answers.insert_or_assign("ami", many({"a1"}));
  PhoneticEngineService service([&] { return PhoneticWorker::start(scripted(script)); });
  EXPECT_EQ(service.request_suggestions("ami"), (PhoneticSuggestions{{"a1"}, 0}));
  EXPECT_EQ(service.quick_suggestions("ami"), std::nullopt) << "the command path started it";
  ASSERT_TRUE(service.ensure());
  EXPECT_EQ(service.quick_suggestions("ami"), (PhoneticSuggestions{{"a1"}, 0}));
  EXPECT_EQ(service.quick_suggestions("a b"), std::nullopt);
  service.quick_record_choice("ami", 0);
  EXPECT_EQ(service.record_choice("ami", 3).error(), kCandidateOutOfRange);
  std::lock_guard lock(script.mutex);
  EXPECT_EQ(script.chosen.size(), 1u) << "the quick remember was served before";
}

TEST(PhoneticEngineService, CommandPathTimesOutAfterTwoSeconds) {
  Script script;
  script.answers.insert_or_assign("slow", many({"s"}));
  script.delay_per_word = 2300ms;
  PhoneticEngineService service([&] { return PhoneticWorker::start(scripted(script)); });
  const auto start = Clock::now();
  EXPECT_EQ(service.request_suggestions("slow").error(), kSuggestionTimedOut);
  EXPECT_GE(Clock::now() - start, 2s);
  EXPECT_EQ(service.record_choice("slow", 0).error(), kSelectionTimedOut);
}

TEST(PhoneticEngineService, StopServesWhatWasSentThenRefusesAndNeverStarts) {
  Script script;
  script.answers.insert_or_assign("ami", many({"a1", "a2"}));
  script.delay_per_word = 50ms; // the choice is still queued when the stop comes
  PhoneticEngineService service([&] { return PhoneticWorker::start(scripted(script)); });
  ASSERT_TRUE(service.ensure());
  service.quick_record_choice("ami", 1);
  service.stop();
  {
    std::lock_guard lock(script.mutex);
    EXPECT_EQ(script.chosen, (std::vector<std::pair<std::string, std::size_t>>{{"ami", 1}}));
  }
  EXPECT_EQ(service.request_suggestions("ami").error(), kWorkerNotAvailable);
  EXPECT_EQ(service.record_choice("ami", 0).error(), kWorkerNotAvailable);
  EXPECT_EQ(service.quick_suggestions("ami"), std::nullopt);
  service.stop();

  int starts = 0;
  PhoneticEngineService unused(
      [&]() -> std::expected<std::shared_ptr<PhoneticWorker>, std::string> {
        ++starts;
        return PhoneticWorker::start(scripted(script));
      });
  unused.stop();
  EXPECT_EQ(unused.ensure().error(), kWorkerNotAvailable);
  EXPECT_EQ(starts, 0);
}

TEST(RealEngineWorker, StartsInTheUserFolderAndOffersCommonWords) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("tovk-phonetic-real-" + std::to_string(tovk::os::process_id()));
  std::filesystem::remove_all(root);
  paths::set_base_dirs_for_tests(root, root / "state");
  auto worker = start_phonetic_engine_worker();
  ASSERT_TRUE(worker) << worker.error();
  EXPECT_TRUE(std::filesystem::is_directory(root / "com.tovk.app" / "quorvane-nuvak"));
  const struct {
    std::string roman;
    std::string bangla;
  } words[] = {{"ami", "আমি"}, {"tomake", "তোমাকে"}, {"bhalobashi", "ভালবাসি"}};
  for (const auto &w : words) {
    auto reply = (*worker)->suggest(w.roman, Clock::now() + 30s);
    ASSERT_TRUE(reply && *reply) << w.roman;
    const auto &s = (*reply)->suggestions;
    ASSERT_FALSE(s.empty());
    EXPECT_LE(s.size(), MAX_SUGGESTIONS);
    EXPECT_LT((*reply)->selected_index, s.size());
    EXPECT_NE(std::ranges::find(s, w.bangla), s.end()) << w.roman; // the rank is the engine's
  }
  worker->reset();
  paths::set_base_dirs_for_tests(std::nullopt, std::nullopt);
  std::filesystem::remove_all(root);
}

// The engine writes choices behind its worker; the quit's stop writes what is still held.
TEST(RealEngineWorker, RememberedChoicesAreInTheFileOnceTheServiceStops) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("tovk-phonetic-stop-" + std::to_string(tovk::os::process_id()));
  std::filesystem::remove_all(root);
  paths::set_base_dirs_for_tests(root, root / "state");
  PhoneticEngineService service(&start_phonetic_engine_worker);
  ASSERT_TRUE(service.ensure());
  std::map<std::string, std::string> expected;
  for (std::string word : {"tomake", "bhalo", "kotha"}) {
    auto answer = service.request_suggestions(word);
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_GE(answer->suggestions.size(), 2u) << word;
    const std::uint64_t pick = answer->selected_index == 0 ? 1 : 0;
    if (word == "kotha")
      service.quick_record_choice(word, pick); // sent without waiting, right before the quit
    else
      ASSERT_TRUE(service.record_choice(word, pick));
    expected[word] = answer->suggestions[pick];
  }
  service.stop();
  const auto file = root / "com.tovk.app" / "quorvane-nuvak" / "phonetic-candidate-selection.json";
  auto text = files::read_file_if_exists(file);
  ASSERT_TRUE(text && *text) << file;
  using Choices = std::map<std::string, std::string>;
  EXPECT_EQ(nlohmann::json::parse(**text).get<Choices>(), expected);
  paths::set_base_dirs_for_tests(std::nullopt, std::nullopt);
  std::filesystem::remove_all(root);
}

} // namespace
} // namespace tovk::phonetic
