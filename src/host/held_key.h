#pragma once
// The key whose answer waits for the relay: where a key passed late cannot be forwarded to
// the application (GTK 4's Fcitx5 module drops forwarded keys) it goes through its own
// answer, once the relay has handed over the text owed before it. The key is marked before
// its decision is made: the relay may hand that text over, and pass the key, before the
// answer starts to wait. Pure code; any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tovk::host {

class HeldKey {
public:
  // The key `token` is about to be decided; `enter`: it is an Enter key (the relay passes
  // an Enter with no token of its own).
  void mark(std::uint32_t token, bool enter) {
    std::lock_guard lock(mutex_);
    token_ = token;
    enter_ = enter;
    passes_ = false;
  }

  // The relay passes the key `token` (0: an Enter): true when it is the marked key, which
  // then goes through its own answer.
  bool pass(std::uint32_t token) {
    std::lock_guard lock(mutex_);
    if (token_ == 0 || (token != 0 ? token != token_ : !enter_))
      return false;
    passes_ = true;
    cv_.notify_all();
    return true;
  }

  // Waits while `owed` says the relay still works on keys handed over and the key has not
  // been passed, `at_most` long; true when the relay passed it.
  bool wait(const std::function<bool()> &owed, std::chrono::milliseconds at_most) {
    const auto deadline = std::chrono::steady_clock::now() + at_most;
    std::unique_lock lock(mutex_);
    while (!passes_ && std::chrono::steady_clock::now() < deadline) {
      lock.unlock();
      const bool still = owed();
      lock.lock();
      if (!still || passes_)
        break;
      cv_.wait_for(lock, std::chrono::milliseconds(1), [&] { return passes_; });
    }
    return passes_;
  }

  // The key is answered; a pass that comes later is not its own.
  void clear() {
    std::lock_guard lock(mutex_);
    token_ = 0;
    passes_ = false;
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::uint32_t token_ = 0;
  bool enter_ = false;
  bool passes_ = false;
};

} // namespace tovk::host
