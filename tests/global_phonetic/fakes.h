#pragma once
// Fakes of system-wide typing's desktop side: an injector that applies its batches to a
// text (the application's field) and records them, and a hook that counts how many are
// installed at once.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "host/typing_hook.h"

namespace tovk::global_phonetic::testing {

struct Batch {
  std::size_t backspaces = 0;
  std::string text;
  bool enter = false;
  bool operator==(const Batch &) const = default;
};

class RecordingInjector final : public host::KeystrokeInjector {
public:
  void inject(std::size_t backspaces, std::u32string_view text, bool enter) override {
    std::lock_guard lock(mutex_);
    batches_.push_back({backspaces, tovk::utf8::to_utf8(text), enter});
    for (std::size_t i = 0; i < backspaces && !field_.empty(); ++i)
      field_.pop_back();
    field_ += text;
    if (enter)
      field_ += U'\n';
  }
  std::vector<Batch> batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    batches_.clear();
  }
  // What the application's field holds: the keys typed before plus every batch.
  std::string field() const {
    std::lock_guard lock(mutex_);
    return tovk::utf8::to_utf8(field_);
  }
  void type_user(std::string_view s) {
    std::lock_guard lock(mutex_);
    field_ += tovk::utf8::to_utf32(s);
  }

private:
  mutable std::mutex mutex_;
  std::vector<Batch> batches_;
  std::u32string field_;
};

// Counts live hooks and the most ever alive at once.
struct HookCounter {
  std::atomic<int> alive{0};
  std::atomic<int> most{0};
  std::atomic<int> installs{0};
};

class CountingHook final : public host::KeyHook {
public:
  explicit CountingHook(HookCounter &counter) : counter_(counter) {
    const int now = ++counter_.alive;
    int seen = counter_.most.load();
    while (now > seen && !counter_.most.compare_exchange_weak(seen, now)) {
    }
    ++counter_.installs;
  }
  ~CountingHook() override { --counter_.alive; }

private:
  HookCounter &counter_;
};

} // namespace tovk::global_phonetic::testing
