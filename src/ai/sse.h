#pragma once
// Splits a server-sent event stream, received in blocks of any size, into the payloads
// of its "data: " lines. Only the bytes of an unfinished line are kept between blocks.
#include <functional>
#include <string>
#include <string_view>

namespace tovk::ai {

class SseLineSplitter {
public:
  using PayloadHandler = std::function<void(std::string_view payload)>;

  // Appends `block` and hands the payload of every line it completes to `on_payload`,
  // in order. A line ends at a line feed; carriage returns at its end are dropped; it is
  // read as UTF-8 with invalid bytes replaced by U+FFFD; only lines beginning "data: "
  // (one space) carry a payload, the rest of the line. Other lines are ignored.
  void feed(std::string_view block, const PayloadHandler &on_payload);

  // Bytes of the unfinished last line (discarded when the stream ends).
  std::size_t pending() const { return buffer_.size(); }

private:
  std::string buffer_;
};

} // namespace tovk::ai
