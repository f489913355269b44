#include "global_phonetic/events.h"

namespace tovk::global_phonetic {

bool EventChannel::try_send(PhoneticEvent event) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || queue_.size() >= EVENT_QUEUE_LIMIT)
      return false;
    queue_.push_back(std::move(event));
    ++unfinished_;
  }
  cv_.notify_one();
  return true;
}

void EventChannel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  cv_.notify_all();
}

std::optional<PhoneticEvent> EventChannel::receive() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return !queue_.empty() || closed_; });
  if (queue_.empty())
    return std::nullopt;
  PhoneticEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

std::optional<PhoneticEvent> EventChannel::try_receive() {
  std::lock_guard lock(mutex_);
  if (queue_.empty())
    return std::nullopt;
  PhoneticEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

void EventChannel::finished(std::size_t count) {
  unfinished_.fetch_sub(count);
}

} // namespace tovk::global_phonetic
