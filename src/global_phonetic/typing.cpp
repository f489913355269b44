#include "global_phonetic/typing.h"

#include <chrono>
#include <system_error>
#include <thread>

#include <pthread.h>

#include "support/log.h"

namespace tovk::global_phonetic {

namespace {

constexpr std::string_view kTarget = "tovk_lib::global_phonetic";
// How long switching off waits for the relay to hand over what it owes; past that the keys
// go their own way. Well below the time the injector gives the loop thread to pick up an
// edit: the bar's switch stops typing on that thread.
constexpr auto kStopCatchUp = std::chrono::milliseconds(500);

using host::HookKey;
using host::HookVerdict;

} // namespace

PhoneticTyping::~PhoneticTyping() {
  shutdown();
}

void PhoneticTyping::shutdown() {
  {
    std::lock_guard lock(switchers_mutex_);
    ++closing_;
  }
  {
    std::lock_guard life(lifecycle_);
    stop_locked();
    if (relay_.joinable())
      relay_.join();
  }
  // Not under the lifecycle lock, which a switcher may be waiting for. The hook is gone, so
  // no new one starts.
  join_switchers();
  std::lock_guard lock(switchers_mutex_);
  --closing_;
}

void PhoneticTyping::switch_later(std::function<void()> body) {
  std::function<void()> before;
  {
    std::lock_guard services(services_mutex_);
    if (services_)
      before = services_->before_switch;
  }
  std::lock_guard lock(switchers_mutex_);
  if (closing_ > 0)
    return;
  // Those that have finished are joined here, so they do not pile up.
  std::erase_if(switchers_, [](Switcher &s) {
    if (!s.done->load(std::memory_order_acquire))
      return false;
    s.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    switchers_.push_back({std::thread([this, body = std::move(body), before, done] {
                            if (before)
                              before();
                            {
                              std::lock_guard life(lifecycle_);
                              bool closing;
                              {
                                std::lock_guard lock(switchers_mutex_);
                                closing = closing_ > 0;
                              }
                              if (!closing)
                                body();
                            }
                            done->store(true, std::memory_order_release);
                          }),
                          done});
  } catch (const std::system_error &e) {
    TOVK_LOG_ERROR(kTarget, "global_phonetic: could not start a thread to switch typing: {}",
                   e.what());
  }
}

void PhoneticTyping::join_switchers() {
  std::vector<Switcher> switchers;
  {
    std::lock_guard lock(switchers_mutex_);
    switchers.swap(switchers_);
  }
  for (auto &s : switchers)
    s.thread.join();
}

void PhoneticTyping::init(TypingServices services) {
  std::lock_guard lock(services_mutex_);
  if (!services_)
    services_ = std::move(services);
}

bool PhoneticTyping::send(PhoneticEvent event) {
  std::lock_guard lock(sender_mutex_);
  return sender_ && sender_->try_send(std::move(event));
}

std::expected<void, std::string> PhoneticTyping::start() {
  std::lock_guard life(lifecycle_);
  if (active_.load())
    return {};
  return start_locked();
}

std::expected<void, std::string> PhoneticTyping::start_locked() {
  {
    std::lock_guard lock(buffer_mutex_);
    buffer_.clear();
  }
  std::optional<TypingServices> services;
  {
    std::lock_guard lock(services_mutex_);
    services = services_;
  }
  if (!services)
    return std::unexpected(std::string(kNotInitialised));
  // The relay of the previous run has its queue closed; it ends after what was queued.
  if (relay_.joinable())
    relay_.join();
  auto injector = services->make_injector();
  if (!injector) {
    TOVK_LOG_ERROR(kTarget, "global_phonetic: synthetic typing is not available: {}",
                   injector.error());
    return std::unexpected(injector.error());
  }
  auto channel = std::make_shared<EventChannel>();
  {
    std::lock_guard lock(sender_mutex_);
    if (sender_)
      sender_->close();
    sender_ = channel;
  }
  active_.store(true, std::memory_order_release);
  try {
    relay_ = std::thread(
        [channel, relay_services = services->relay, loop = services->relay_loop,
         injector = std::shared_ptr<host::KeystrokeInjector>(std::move(*injector))]() mutable {
          pthread_setname_np(pthread_self(), std::string(RELAY_THREAD_NAME).c_str());
          if (loop) {
            loop(*channel);
            return;
          }
          Relay relay(std::move(relay_services), *injector);
          run_phonetic_relay(relay, *channel);
        });
  } catch (const std::system_error &e) {
    stop_locked();
    return std::unexpected(std::string(e.what()));
  }
  auto hook = services->make_hook(
      host::TypingHookHandlers{[this](const host::HookKeyPress &key) { return on_key(key); },
                               [this] { end_word(); }, [this] { on_hook_closed(); },
                               [this] {
                                 std::lock_guard lock(sender_mutex_);
                                 return sender_ && !sender_->idle();
                               },
                               [this] { on_better_path(); }});
  if (!hook) {
    TOVK_LOG_ERROR(kTarget, "global_phonetic: the keyboard hook could not be installed: {}",
                   hook.error());
    stop_locked();
    return std::unexpected(hook.error());
  }
  hook_ = std::move(*hook);
  pass_in_order_.store(hook_->passes_in_order(), std::memory_order_release);
  if (services->on_state)
    services->on_state(true);
  return {};
}

void PhoneticTyping::on_hook_closed() {
  switch_later([this] {
    TOVK_LOG_INFO(kTarget, "global_phonetic: the desktop's input method let go of the keys: "
                           "typing is off");
    switch_off_locked();
  });
}

void PhoneticTyping::on_better_path() {
  switch_later([this] {
    if (!active_.load())
      return;
    TOVK_LOG_INFO(kTarget, "global_phonetic: the desktop's input method is back: typing "
                           "goes on through it");
    stop_locked();
    if (auto started = start_locked(); !started) {
      std::lock_guard lock(services_mutex_);
      if (services_ && services_->on_state)
        services_->on_state(false);
    }
  });
}

void PhoneticTyping::stop() {
  std::lock_guard life(lifecycle_);
  switch_off_locked();
}

void PhoneticTyping::switch_off_locked() {
  const bool was_on = active_.load();
  stop_locked();
  if (!was_on)
    return;
  std::lock_guard lock(services_mutex_);
  if (services_ && services_->on_state)
    services_->on_state(false);
}

void PhoneticTyping::stop_locked() {
  if (active_.exchange(false, std::memory_order_acq_rel)) {
    // The word in progress ends as it stands, and what the relay still owes goes out before
    // the hook goes: keys pressed meanwhile queue behind it (see on_key), and keys pressed
    // after it cannot overtake it.
    end_word();
    const auto deadline = std::chrono::steady_clock::now() + kStopCatchUp;
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(sender_mutex_);
        if (!sender_ || sender_->idle())
          break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  pass_in_order_.store(false, std::memory_order_release);
  hook_.reset();
  {
    std::lock_guard lock(sender_mutex_);
    if (sender_)
      sender_->close();
    sender_.reset();
  }
  std::lock_guard lock(buffer_mutex_);
  buffer_.clear();
}

void PhoneticTyping::end_word() {
  std::lock_guard lock(buffer_mutex_);
  if (buffer_.empty())
    return;
  buffer_.clear();
  send(event::Reset{});
}

void PhoneticTyping::inject(std::string bangla, bool add_space) {
  std::lock_guard lock(buffer_mutex_);
  buffer_.clear();
  send(event::Inject{std::move(bangla), add_space});
}

HookVerdict PhoneticTyping::on_key(const host::HookKeyPress &key) {
  if (!active_.load(std::memory_order_acquire)) {
    // Switched off while the relay still owes text: the key goes behind that text.
    if (key.native != 0) {
      std::lock_guard lock(sender_mutex_);
      if (sender_ && !sender_->idle() && sender_->try_send(event::PassKey{key.native}))
        return HookVerdict::swallow;
    }
    return HookVerdict::pass;
  }
  const HookVerdict verdict = decide(key);
  if (verdict == HookVerdict::pass && key.native != 0) {
    std::lock_guard buffer(buffer_mutex_);
    std::lock_guard lock(sender_mutex_);
    // Nothing owed and a hook whose passed keys keep their place: untouched.
    if (pass_in_order_.load(std::memory_order_acquire) && sender_ && sender_->idle())
      return verdict;
    if (sender_ && sender_->try_send(event::PassKey{key.native}))
      return HookVerdict::swallow;
  }
  return verdict;
}

HookVerdict PhoneticTyping::decide(const host::HookKeyPress &key) {
  if (key.control_or_alt) {
    end_word();
    return HookVerdict::pass;
  }
  HookKey kind = key.key;
  // Shifted digits and the tilde are punctuation: they pass as typed and end the word.
  if (key.shift && (kind == HookKey::digit || kind == HookKey::backtick))
    kind = HookKey::other;

  // Events are sent under the buffer's lock so that they keep the buffer's order.
  std::lock_guard lock(buffer_mutex_);
  auto push = [&](char c) {
    if (buffer_.size() >= MAX_WORD_LENGTH) {
      buffer_.clear();
      send(event::Reset{});
    }
    buffer_.push_back(c);
    send(event::BufferChanged{buffer_});
    return HookVerdict::swallow;
  };
  const bool empty = buffer_.empty();
  switch (kind) {
  case HookKey::backspace:
    if (empty)
      return HookVerdict::pass;
    buffer_.pop_back();
    send(event::BufferChanged{buffer_});
    return HookVerdict::swallow;
  case HookKey::enter:
  case HookKey::space:
    if (empty)
      return HookVerdict::pass;
    buffer_.clear();
    send(event::Commit{kind == HookKey::enter});
    return HookVerdict::swallow;
  case HookKey::escape:
    if (empty)
      return HookVerdict::pass;
    buffer_.clear();
    send(event::Cancel{});
    return HookVerdict::swallow;
  case HookKey::up:
  case HookKey::down:
    if (empty)
      return HookVerdict::pass;
    if (kind == HookKey::up)
      send(event::Previous{});
    else
      send(event::Next{});
    return HookVerdict::swallow;
  case HookKey::backtick:
    return push('`');
  case HookKey::digit:
    if (key.character >= '1' && key.character <= '5') {
      if (empty)
        return HookVerdict::pass;
      buffer_.clear();
      send(event::Select{static_cast<std::size_t>(key.character - '1')});
      return HookVerdict::swallow;
    }
    if (key.character == '0' || (key.character >= '6' && key.character <= '9'))
      return push(key.character);
    break;
  case HookKey::letter:
    if (key.character >= 'a' && key.character <= 'z')
      return push(key.shift ? static_cast<char>(key.character - 'a' + 'A') : key.character);
    break;
  case HookKey::other:
    break;
  }
  if (!empty) {
    buffer_.clear();
    send(event::Reset{});
  }
  return HookVerdict::pass;
}

PhoneticTyping &phonetic_typing() {
  // Lives for the whole process: its threads may still run while static objects go.
  static auto *typing = new PhoneticTyping();
  return *typing;
}

std::expected<void, std::string> start_phonetic_typing() {
  return phonetic_typing().start();
}
void stop_phonetic_typing() {
  phonetic_typing().stop();
}
void shutdown_phonetic_typing() {
  phonetic_typing().shutdown();
}
} // namespace tovk::global_phonetic
