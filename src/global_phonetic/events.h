#pragma once
// The messages from the keyboard hook (and the pages' inject command) to the relay, and
// the bounded queue that carries them. Their texts are typed words: never logged.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace tovk::global_phonetic {

inline constexpr std::size_t EVENT_QUEUE_LIMIT = 256;

namespace event {
struct BufferChanged {
  std::string text; // the whole key buffer after the change
  bool operator==(const BufferChanged &) const = default;
};
struct Commit {
  bool enter = false; // Enter, else Space
  bool operator==(const Commit &) const = default;
};
struct Select {
  std::size_t index = 0; // 0 to 4
  bool operator==(const Select &) const = default;
};
struct Cancel {
  bool operator==(const Cancel &) const = default;
};
struct Previous {
  bool operator==(const Previous &) const = default;
};
struct Next {
  bool operator==(const Next &) const = default;
};
struct Reset {
  bool operator==(const Reset &) const = default;
};
struct Inject {
  std::string bangla;
  bool add_space = false;
  bool operator==(const Inject &) const = default;
};
// A key the hook kept back from the application: the relay types it after the text it
// still owes.
struct PassKey {
  std::uint32_t native = 0;
  bool operator==(const PassKey &) const = default;
};
} // namespace event

using PhoneticEvent =
    std::variant<event::BufferChanged, event::Commit, event::Select, event::Cancel, event::Previous,
                 event::Next, event::Reset, event::Inject, event::PassKey>;

// First in, first out, at most 256 waiting; any number of senders, one receiver. Closing
// lets the receiver take what is queued and then tells it the queue is done. Any thread.
class EventChannel {
public:
  // False (the event dropped) when full or closed. Never waits.
  bool try_send(PhoneticEvent event);
  void close();
  // The next event, waiting for it; none once closed and empty.
  std::optional<PhoneticEvent> receive();
  // The next event if one is queued, without waiting.
  std::optional<PhoneticEvent> try_receive();
  // The receiver has handled `count` more of the events it took.
  void finished(std::size_t count);
  // Every event sent has been taken and handled.
  bool idle() const { return unfinished_.load() == 0; }

private:
  std::atomic<std::size_t> unfinished_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<PhoneticEvent> queue_;
  bool closed_ = false;
};

} // namespace tovk::global_phonetic
