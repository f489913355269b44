#pragma once
// The Bangla input engine keeps typing state and has one owner at a time, so it lives on
// its own thread ("quorvane-nuvak") and is reached only through requests on a queue:
// Suggest (a Roman word in, up to five candidates out) and Remember (the user picked
// candidate i for a word). Repeated words are answered from a cache of 256 words. The engine
// writes remembered choices to its file behind the worker's back; they reach the file at the
// latest when the worker stops.
//
// Two ways in: the quick path of system-wide typing (200 ms, silent failures) and the
// command path of the pages (2 s, exact error texts).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "nuvak/candidates.h"

namespace tovk::phonetic {

inline constexpr std::string_view WORKER_THREAD_NAME = "quorvane-nuvak";
inline constexpr std::size_t ANSWER_CACHE_LIMIT = 256;
inline constexpr std::size_t MAX_SUGGESTIONS = 5;
// No word is longer: a longer run (a pasted token) gets no suggestions, so that no lookup
// costs more than a word's (each key press looks up the whole run again). System-wide
// typing ends its words sooner.
inline constexpr std::size_t MAX_QUERY_LETTERS = 64;
inline constexpr std::chrono::milliseconds QUICK_DEADLINE{200};
inline constexpr std::chrono::milliseconds COMMAND_DEADLINE{2000};

inline constexpr std::string_view kUnknownPath = "unknown path";
inline constexpr std::string_view kUserDirRefused =
    "Quorvane Nuvak could not access its user data directory";
inline constexpr std::string_view kUnsupportedCharacters =
    "The phonetic query contains unsupported characters";
inline constexpr std::string_view kCandidateOutOfRange =
    "The selected phonetic candidate is out of range";
inline constexpr std::string_view kWorkerNotAvailable = "Quorvane Nuvak worker is not available";
inline constexpr std::string_view kSuggestionTimedOut = "Quorvane Nuvak suggestion timed out";
inline constexpr std::string_view kSelectionTimedOut = "Quorvane Nuvak selection update timed out";

// The answer for one Roman word: the engine's candidates in rank order (at most five) and
// the one it preselects.
struct PhoneticSuggestions {
  std::vector<std::string> suggestions;
  std::uint64_t selected_index = 0;
  bool operator==(const PhoneticSuggestions &) const = default;
};

// {"suggestions":[...],"selected_index":n}, in that order.
nlohmann::ordered_json to_json(const PhoneticSuggestions &answer);

// The engine key code of a character a Roman word may hold (ASCII letters, digits and the
// backtick); none for every other character. Pure.
std::optional<std::uint16_t> phonetic_key_code(char32_t c);

// What the worker needs of the engine; the real one wraps nuvak's InputEngine, tests use
// scripted fakes. Used by the worker thread alone.
class PhoneticEngine {
public:
  virtual ~PhoneticEngine() = default;
  virtual nuvak::CandidateList press_key(std::uint16_t key) = 0;
  virtual void choose_candidate(std::size_t index) = 0;
  virtual void reset_input() = 0;
};

// Builds the engine on the worker thread. Error: why it cannot be built.
using PhoneticEngineFactory =
    std::function<std::expected<std::unique_ptr<PhoneticEngine>, std::string>()>;

// The real engine, phonetic layout with suggestions, user files in `user_dir`. Error
// kUserDirRefused when the folder cannot be used, or the engine's own text.
PhoneticEngineFactory real_engine_factory(std::string user_dir);

// Resets the engine, presses the word key by key and turns the last list into the answer;
// the engine's input is left as the last press left it. A word longer than
// MAX_QUERY_LETTERS gets the empty answer without a press. Error kUnsupportedCharacters
// for an empty word or one with a character without a key code (nothing is pressed then).
std::expected<PhoneticSuggestions, std::string> compute_phonetic_suggestions(PhoneticEngine &engine,
                                                                             std::string_view word);

// Why no reply came.
enum class WaitFailure {
  not_sent,  // the worker is gone (it ended, or its engine could not be built)
  timed_out, // no reply before the deadline
  closed,    // the worker ended without answering
};

template <class T> using WorkerReply = std::expected<std::expected<T, std::string>, WaitFailure>;

// The worker thread and the sending end of its queue. Requests are served one at a time in
// arrival order; a request whose sender stopped waiting is still carried out (a late
// Suggest still fills the cache). Dropping the worker stops it. Any thread.
class PhoneticWorker {
public:
  // Starts the thread, which then builds the engine. Error: the system's text when the
  // thread cannot be created.
  static std::expected<std::shared_ptr<PhoneticWorker>, std::string>
  start(PhoneticEngineFactory factory);

  ~PhoneticWorker();
  PhoneticWorker(const PhoneticWorker &) = delete;
  PhoneticWorker &operator=(const PhoneticWorker &) = delete;

  // Sends and waits until `deadline` (a monotonic clock) for the reply.
  WorkerReply<PhoneticSuggestions> suggest(std::string word,
                                           std::chrono::steady_clock::time_point deadline);
  WorkerReply<void> remember(std::string word, std::size_t index,
                             std::chrono::steady_clock::time_point deadline);
  // Sends a Remember and returns at once; its outcome is never read.
  void post_remember(std::string word, std::size_t index);
  // Closes the queue, lets the worker serve the requests already sent, drops the engine
  // (which writes what it holds back for its user files) and joins the thread. Later
  // requests are not sent. Any thread but the worker's; once is enough.
  void stop();

  class Impl;

private:
  explicit PhoneticWorker(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The process-wide entry to the worker: started once by the first caller that needs it
// (setup, or a command), and until `stop`: a start failure holds for the life of the service
// and no restart is tried. `start` runs at most once, under the service's own lock.
class PhoneticEngineService {
public:
  using Starter = std::function<std::expected<std::shared_ptr<PhoneticWorker>, std::string>()>;
  explicit PhoneticEngineService(Starter starter);

  // Starts the worker if needed and opens the quick path. Error: the start's text, the
  // same every time.
  std::expected<void, std::string> ensure();

  // Command path: starts the worker if needed, then waits up to 2 s. Errors: the start's
  // text, kWorkerNotAvailable, kSuggestionTimedOut / kSelectionTimedOut, or the worker's.
  std::expected<PhoneticSuggestions, std::string> request_suggestions(std::string word);
  std::expected<void, std::string> record_choice(std::string word, std::uint64_t index);

  // Quick path: nothing unless `ensure` has opened it; waits at most 200 ms; never
  // reports why it has no answer.
  std::optional<PhoneticSuggestions> quick_suggestions(std::string word);
  void quick_record_choice(std::string word, std::uint64_t index);

  // At the program's quit: stops the worker (the choices it was sent are served and written
  // to the engine's file) or, never started, keeps it from starting. Every request after
  // it fails as kWorkerNotAvailable (the command path) or goes unanswered (the quick path).
  void stop();

private:
  const std::expected<std::shared_ptr<PhoneticWorker>, std::string> &cell();

  Starter starter_;
  std::once_flag once_;
  std::expected<std::shared_ptr<PhoneticWorker>, std::string> engine_ =
      std::unexpected(std::string());
  mutable std::mutex quick_mutex_;
  std::shared_ptr<PhoneticWorker> quick_;
};

// Builds the folder <roaming app data>/com.tovk.app/quorvane-nuvak and starts the worker
// with the real engine using it. Errors: kUnknownPath, the system's text for a folder that
// cannot be made, kUserDirRefused, or the thread's.
std::expected<std::shared_ptr<PhoneticWorker>, std::string> start_phonetic_engine_worker();

// The program's one service, starting the real worker; stopped at the program's quit. Any
// thread.
PhoneticEngineService &phonetic_engine();

} // namespace tovk::phonetic
