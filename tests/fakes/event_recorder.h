#pragma once
// An EventEmitter that records what it was asked to deliver, in order, and can be
// told to fail. Thread-safe.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/event_emitter.h"

namespace tovk::fakes {

class EventRecorder final : public host::EventEmitter {
public:
  struct Event {
    std::string label; // empty for a broadcast
    std::string name;
    std::string payload;
    bool operator==(const Event &) const = default;
  };

  std::vector<Event> events() const;
  // Payloads of the events called `name`, in order.
  std::vector<std::string> payloads(std::string_view name) const;
  void clear();
  // Every later delivery fails with `error` (none: succeed again).
  void fail_with(std::optional<std::string> error);

protected:
  std::expected<void, std::string> do_broadcast(std::string_view event,
                                                std::string_view payload_json) override;
  std::expected<void, std::string> do_emit_to(std::string_view label, std::string_view event,
                                              std::string_view payload_json) override;

private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::optional<std::string> error_;
};

} // namespace tovk::fakes
