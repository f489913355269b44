#pragma once
// How the backend talks to the web interface: named events whose payload is one
// JSON text. Every back-end (the Linux web views, the test recorder, later Win32)
// shares the name check here and only delivers.
#include <expected>
#include <string>
#include <string_view>

namespace tovk::host {

// Event names may hold only ASCII letters and digits, '-', '/', ':' and '_'.
inline bool is_valid_event_name(std::string_view name) {
  if (name.empty())
    return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok)
      return false;
  }
  return true;
}

inline std::string invalid_event_name_error(std::string_view name) {
  std::string out = "Invalid event name `";
  out.append(name);
  out += "`: only letters, digits, `-`, `/`, `:` and `_` are allowed.";
  return out;
}

class EventEmitter {
public:
  virtual ~EventEmitter() = default;

  // Delivers `event` with `payload_json` (compact JSON text, passed on unchanged) to
  // every window's page. Error: the invalid-name text above, or the back-end's
  // delivery error; nothing is retried. Any thread.
  std::expected<void, std::string> broadcast(std::string_view event,
                                             std::string_view payload_json) {
    if (!is_valid_event_name(event))
      return std::unexpected(invalid_event_name_error(event));
    return do_broadcast(event, payload_json);
  }

  // The same, to the one window `label` only (an unknown label is the back-end's
  // error). Any thread.
  std::expected<void, std::string> emit_to(std::string_view label, std::string_view event,
                                           std::string_view payload_json) {
    if (!is_valid_event_name(event))
      return std::unexpected(invalid_event_name_error(event));
    return do_emit_to(label, event, payload_json);
  }

protected:
  virtual std::expected<void, std::string> do_broadcast(std::string_view event,
                                                        std::string_view payload_json) = 0;
  virtual std::expected<void, std::string>
  do_emit_to(std::string_view label, std::string_view event, std::string_view payload_json) = 0;
};

} // namespace tovk::host
