#include "fakes/event_recorder.h"

namespace tovk::fakes {

std::vector<EventRecorder::Event> EventRecorder::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> EventRecorder::payloads(std::string_view name) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto &e : events_)
    if (e.name == name)
      out.push_back(e.payload);
  return out;
}

void EventRecorder::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

void EventRecorder::fail_with(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

std::expected<void, std::string> EventRecorder::do_broadcast(std::string_view event,
                                                             std::string_view payload_json) {
  return do_emit_to("", event, payload_json);
}

std::expected<void, std::string> EventRecorder::do_emit_to(std::string_view label,
                                                           std::string_view event,
                                                           std::string_view payload_json) {
  std::lock_guard lock(mutex_);
  if (error_)
    return std::unexpected(*error_);
  events_.push_back({std::string(label), std::string(event), std::string(payload_json)});
  return {};
}

} // namespace tovk::fakes
