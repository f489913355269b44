#include "phonetic/engine_worker.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <variant>

#include <pthread.h>

#include "base/os.h"
#include "nuvak/config.h"
#include "nuvak/engine.h"
#include "support/log.h"
#include "support/paths.h"

namespace tovk::phonetic {

namespace {

constexpr std::string_view kTarget = "tovk_lib::phonetic";

using Clock = std::chrono::steady_clock;

// A requester spins briefly before sleeping: a thread woken from sleep costs tens of
// microseconds, many times a warm key press of the engine. Only the requester: the worker
// sleeps as soon as its queue is empty and each request wakes it, so that on one CPU
// neither side holds off the other. Requests come a key press apart, long after any spin.
constexpr auto kReplySpin = std::chrono::microseconds(60);

// Whether the process may run on more than one CPU: on one, a requester's spin only holds
// off the worker it waits for.
bool runs_on_several_cpus() {
  return os::usable_cpu_count() > 1;
}

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// One reply, sent once. The requester may have stopped waiting: the value is then dropped
// with the slot.
template <class T> class ReplySlot {
public:
  // The flag is set under the lock: a waiter holds it from its check until it sleeps, so
  // the notification cannot fall between the two and leave it asleep to its deadline.
  void send(std::expected<T, std::string> value) {
    {
      std::lock_guard lock(mutex_);
      value_ = std::move(value);
      ready_.store(true, std::memory_order_release);
    }
    cv_.notify_one();
  }

  void close() {
    {
      std::lock_guard lock(mutex_);
      ready_.store(true, std::memory_order_release);
    }
    cv_.notify_one();
  }

  WorkerReply<T> wait(Clock::time_point deadline, Clock::duration spin) {
    const auto spin_end = std::min(deadline, Clock::now() + spin);
    while (!ready_.load(std::memory_order_acquire) && Clock::now() < spin_end)
      cpu_relax();
    std::unique_lock lock(mutex_);
    if (!cv_.wait_until(lock, deadline, [&] { return ready_.load(std::memory_order_acquire); }))
      return std::unexpected(WaitFailure::timed_out);
    if (!value_)
      return std::unexpected(WaitFailure::closed);
    return std::move(*value_);
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> ready_{false};
  std::optional<std::expected<T, std::string>> value_; // empty when closed unanswered
};

// Closes the slot when the request is dropped unanswered (the worker ended first).
template <class T> class Replier {
public:
  explicit Replier(std::shared_ptr<ReplySlot<T>> slot) : slot_(std::move(slot)) {}
  Replier(Replier &&) noexcept = default;
  Replier &operator=(Replier &&) noexcept = default;
  ~Replier() {
    if (slot_)
      slot_->close();
  }
  void send(std::expected<T, std::string> value) {
    if (slot_)
      std::exchange(slot_, nullptr)->send(std::move(value));
  }

private:
  std::shared_ptr<ReplySlot<T>> slot_;
};

struct Suggest {
  Replier<PhoneticSuggestions> reply;
  std::string word;
};
struct Remember {
  Replier<void> reply;
  std::string word;
  std::size_t index = 0;
};
using Request = std::variant<Suggest, Remember>;

class NuvakEngine final : public PhoneticEngine {
public:
  explicit NuvakEngine(nuvak::InputEngine engine) : engine_(std::move(engine)) {}
  nuvak::CandidateList press_key(std::uint16_t key) override {
    return engine_.press_key(key, 0, 0);
  }
  void choose_candidate(std::size_t index) override { engine_.choose_candidate(index); }
  void reset_input() override { engine_.reset_input(); }

private:
  nuvak::InputEngine engine_;
};

} // namespace

nlohmann::ordered_json to_json(const PhoneticSuggestions &answer) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["suggestions"] = answer.suggestions;
  out["selected_index"] = answer.selected_index;
  return out;
}

std::optional<std::uint16_t> phonetic_key_code(char32_t c) {
  if (c >= U'1' && c <= U'9')
    return static_cast<std::uint16_t>(2 + (c - U'1'));
  if (c == U'0')
    return 11;
  if (c == U'`')
    return 41;
  if (c >= U'a' && c <= U'z')
    return static_cast<std::uint16_t>(0xA096 + (c - U'a'));
  if (c >= U'A' && c <= U'Z')
    return static_cast<std::uint16_t>(0xA0B4 + (c - U'A'));
  return std::nullopt;
}

std::expected<PhoneticSuggestions, std::string>
compute_phonetic_suggestions(PhoneticEngine &engine, std::string_view word) {
  engine.reset_input();
  // Every character here is ASCII or has no key code, so bytes stand for characters.
  std::vector<std::uint16_t> keys;
  keys.reserve(word.size());
  for (unsigned char c : word) {
    auto code = c < 0x80 ? phonetic_key_code(c) : std::nullopt;
    if (!code)
      return std::unexpected(std::string(kUnsupportedCharacters));
    keys.push_back(*code);
  }
  if (keys.empty())
    return std::unexpected(std::string(kUnsupportedCharacters));
  if (keys.size() > MAX_QUERY_LETTERS)
    return PhoneticSuggestions{};
  nuvak::CandidateList last = nuvak::CandidateList::empty();
  for (std::uint16_t key : keys)
    last = engine.press_key(key);
  PhoneticSuggestions answer;
  if (const auto *one = last.single()) {
    answer.suggestions.push_back(one->text);
    return answer;
  }
  const auto &many = *last.many();
  const std::size_t kept = std::min(many.candidates.size(), MAX_SUGGESTIONS);
  answer.suggestions.assign(many.candidates.begin(),
                            many.candidates.begin() + static_cast<std::ptrdiff_t>(kept));
  answer.selected_index = many.selected_index < kept ? many.selected_index : 0;
  return answer;
}

PhoneticEngineFactory real_engine_factory(std::string user_dir) {
  return [user_dir = std::move(
              user_dir)]() -> std::expected<std::unique_ptr<PhoneticEngine>, std::string> {
    nuvak::EngineConfig config;
    nuvak::set_engine_layout(config, nuvak::LAYOUT_VELTO_PHONETIC);
    config.phonetic_suggestions = true;
    if (!nuvak::set_engine_user_dir(config, user_dir))
      return std::unexpected(std::string(kUserDirRefused));
    auto engine = nuvak::create_input_engine(config);
    if (!engine)
      return std::unexpected(engine.error());
    return std::make_unique<NuvakEngine>(std::move(*engine));
  };
}

class PhoneticWorker::Impl {
public:
  explicit Impl(PhoneticEngineFactory factory) : factory_(std::move(factory)) {}

  // False when the worker is gone and the request was not queued.
  bool push(Request request) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      if (closed_)
        return false;
      queue_.push_back(std::move(request));
      wake = sleeping_; // a busy worker finds the request when it next looks
    }
    if (wake)
      cv_.notify_one();
    return true;
  }

  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    cv_.notify_one();
  }

  void run() {
    pthread_setname_np(pthread_self(), std::string(WORKER_THREAD_NAME).c_str());
    auto built = factory_();
    if (!built) {
      TOVK_LOG_ERROR(kTarget, "The phonetic engine could not be built: {}", built.error());
      std::deque<Request> dropped;
      {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
      }
      return; // the dropped requests close their reply slots
    }
    engine_ = std::move(*built);
    cache_.reserve(ANSWER_CACHE_LIMIT);
    while (auto request = next())
      std::visit([&](auto &r) { serve(r); }, *request);
    engine_.reset();
  }

private:
  std::optional<Request> next() {
    std::unique_lock lock(mutex_);
    sleeping_ = true;
    cv_.wait(lock, [&] { return !queue_.empty() || closed_; });
    sleeping_ = false;
    if (queue_.empty())
      return std::nullopt;
    Request r = std::move(queue_.front());
    queue_.pop_front();
    return r;
  }

  void serve(Suggest &request) {
    if (auto it = cache_.find(request.word); it != cache_.end()) {
      request.reply.send(it->second);
      return;
    }
    auto answer = compute_phonetic_suggestions(*engine_, request.word);
    if (answer) {
      engine_->reset_input();
      if (cache_.size() >= ANSWER_CACHE_LIMIT)
        cache_.clear();
      cache_.insert_or_assign(request.word, *answer);
    }
    request.reply.send(std::move(answer));
  }

  void serve(Remember &request) {
    auto answer = compute_phonetic_suggestions(*engine_, request.word);
    if (!answer) {
      request.reply.send(std::unexpected(std::move(answer.error())));
      return;
    }
    if (request.index >= answer->suggestions.size()) {
      engine_->reset_input();
      request.reply.send(std::unexpected(std::string(kCandidateOutOfRange)));
      return;
    }
    engine_->choose_candidate(request.index);
    cache_.erase(request.word);
    request.reply.send({});
  }

  PhoneticEngineFactory factory_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Request> queue_;
  bool closed_ = false;
  std::mutex stop_mutex_; // one joiner at a time
  bool sleeping_ = false; // the worker waits for a request
  // Requesters spin for a reply only where the worker can run beside them.
  const Clock::duration reply_spin_ =
      runs_on_several_cpus() ? Clock::duration(kReplySpin) : Clock::duration::zero();
  // Worker thread only.
  std::unique_ptr<PhoneticEngine> engine_;
  std::unordered_map<std::string, PhoneticSuggestions> cache_;
  std::thread thread_;
  friend class PhoneticWorker;
};

PhoneticWorker::PhoneticWorker(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::expected<std::shared_ptr<PhoneticWorker>, std::string>
PhoneticWorker::start(PhoneticEngineFactory factory) {
  auto impl = std::make_unique<Impl>(std::move(factory));
  Impl *raw = impl.get();
  try {
    raw->thread_ = std::thread([raw] { raw->run(); });
  } catch (const std::system_error &e) {
    return std::unexpected(std::string(e.what()));
  }
  return std::shared_ptr<PhoneticWorker>(new PhoneticWorker(std::move(impl)));
}

PhoneticWorker::~PhoneticWorker() {
  stop();
}

void PhoneticWorker::stop() {
  impl_->close();
  std::lock_guard lock(impl_->stop_mutex_);
  if (impl_->thread_.joinable())
    impl_->thread_.join();
}

WorkerReply<PhoneticSuggestions> PhoneticWorker::suggest(std::string word,
                                                         Clock::time_point deadline) {
  auto slot = std::make_shared<ReplySlot<PhoneticSuggestions>>();
  if (!impl_->push(Suggest{Replier<PhoneticSuggestions>(slot), std::move(word)}))
    return std::unexpected(WaitFailure::not_sent);
  return slot->wait(deadline, impl_->reply_spin_);
}

WorkerReply<void> PhoneticWorker::remember(std::string word, std::size_t index,
                                           Clock::time_point deadline) {
  auto slot = std::make_shared<ReplySlot<void>>();
  if (!impl_->push(Remember{Replier<void>(slot), std::move(word), index}))
    return std::unexpected(WaitFailure::not_sent);
  return slot->wait(deadline, impl_->reply_spin_);
}

void PhoneticWorker::post_remember(std::string word, std::size_t index) {
  impl_->push(Remember{Replier<void>(nullptr), std::move(word), index});
}

PhoneticEngineService::PhoneticEngineService(Starter starter) : starter_(std::move(starter)) {}

const std::expected<std::shared_ptr<PhoneticWorker>, std::string> &PhoneticEngineService::cell() {
  std::call_once(once_, [&] {
    auto started = starter_();
    if (started && !*started)
      started = std::unexpected(std::string(kWorkerNotAvailable));
    engine_ = std::move(started);
  });
  return engine_;
}

std::expected<void, std::string> PhoneticEngineService::ensure() {
  const auto &engine = cell();
  if (!engine)
    return std::unexpected(engine.error());
  std::lock_guard lock(quick_mutex_);
  if (!quick_)
    quick_ = *engine;
  return {};
}

std::expected<PhoneticSuggestions, std::string>
PhoneticEngineService::request_suggestions(std::string word) {
  const auto &engine = cell();
  if (!engine)
    return std::unexpected(engine.error());
  auto reply = (*engine)->suggest(std::move(word), Clock::now() + COMMAND_DEADLINE);
  if (!reply)
    return std::unexpected(std::string(
        reply.error() == WaitFailure::not_sent ? kWorkerNotAvailable : kSuggestionTimedOut));
  return std::move(*reply);
}

std::expected<void, std::string> PhoneticEngineService::record_choice(std::string word,
                                                                      std::uint64_t index) {
  const auto &engine = cell();
  if (!engine)
    return std::unexpected(engine.error());
  auto reply = (*engine)->remember(std::move(word), static_cast<std::size_t>(index),
                                   Clock::now() + COMMAND_DEADLINE);
  if (!reply)
    return std::unexpected(std::string(
        reply.error() == WaitFailure::not_sent ? kWorkerNotAvailable : kSelectionTimedOut));
  return std::move(*reply);
}

std::optional<PhoneticSuggestions> PhoneticEngineService::quick_suggestions(std::string word) {
  std::shared_ptr<PhoneticWorker> worker;
  {
    std::lock_guard lock(quick_mutex_);
    worker = quick_;
  }
  if (!worker)
    return std::nullopt;
  auto reply = worker->suggest(std::move(word), Clock::now() + QUICK_DEADLINE);
  if (!reply || !*reply)
    return std::nullopt;
  return std::move(**reply);
}

void PhoneticEngineService::quick_record_choice(std::string word, std::uint64_t index) {
  std::shared_ptr<PhoneticWorker> worker;
  {
    std::lock_guard lock(quick_mutex_);
    worker = quick_;
  }
  if (worker)
    worker->post_remember(std::move(word), static_cast<std::size_t>(index));
}

void PhoneticEngineService::stop() {
  std::call_once(once_, [&] { engine_ = std::unexpected(std::string(kWorkerNotAvailable)); });
  {
    std::lock_guard lock(quick_mutex_);
    quick_.reset();
  }
  if (engine_)
    (*engine_)->stop();
}

std::expected<std::shared_ptr<PhoneticWorker>, std::string> start_phonetic_engine_worker() {
  auto roaming = paths::roaming_data_dir();
  if (!roaming)
    return std::unexpected(std::string(kUnknownPath));
  const std::filesystem::path dir = *roaming / paths::APP_IDENTIFIER / WORKER_THREAD_NAME;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    return std::unexpected(os::error_text(ec));
  // Checked here too, so a refused folder is a start error rather than a worker that ends.
  nuvak::EngineConfig probe;
  if (!nuvak::set_engine_user_dir(probe, os::path_to_utf8(dir)))
    return std::unexpected(std::string(kUserDirRefused));
  return PhoneticWorker::start(real_engine_factory(os::path_to_utf8(dir)));
}

PhoneticEngineService &phonetic_engine() {
  // Lives for the whole process; the program's quit stops the worker.
  static auto *service = new PhoneticEngineService(&start_phonetic_engine_worker);
  return *service;
}

} // namespace tovk::phonetic
