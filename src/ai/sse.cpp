#include "ai/sse.h"

#include "ai/chat.h"

namespace tovk::ai {
namespace {

constexpr std::string_view DATA_PREFIX = "data: ";

void handle_line(std::string_view line, const SseLineSplitter::PayloadHandler &on_payload) {
  while (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  if (!line.starts_with(DATA_PREFIX))
    return;
  const std::string decoded = body_text(line);
  on_payload(std::string_view(decoded).substr(DATA_PREFIX.size()));
}

} // namespace

void SseLineSplitter::feed(std::string_view block, const PayloadHandler &on_payload) {
  // Lines wholly inside `block` are read in place; only a line that began in an earlier
  // block goes through the buffer.
  std::size_t pos = 0;
  if (!buffer_.empty()) {
    const auto end = block.find('\n');
    if (end == std::string_view::npos) {
      buffer_.append(block);
      return;
    }
    buffer_.append(block.substr(0, end));
    const std::string line = std::move(buffer_);
    buffer_.clear();
    handle_line(line, on_payload);
    pos = end + 1;
  }
  for (;;) {
    const auto end = block.find('\n', pos);
    if (end == std::string_view::npos)
      break;
    handle_line(block.substr(pos, end - pos), on_payload);
    pos = end + 1;
  }
  buffer_.assign(block.substr(pos));
}

} // namespace tovk::ai
