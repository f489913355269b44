#include "shell/page_commands/rows.h"

namespace tovk::page_commands {

CommandAnswer from_json_text(std::expected<std::string, std::string> text) {
  if (!text)
    return std::unexpected(std::move(text.error()));
  // Parsed keeping the writer's member order, which the page is promised.
  auto value = host::AnswerValue::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded())
    return std::unexpected(std::string("The command's answer is not valid JSON."));
  return value;
}

CommandAnswer null_or_error(std::expected<void, std::string> done) {
  if (!done)
    return std::unexpected(std::move(done.error()));
  return host::AnswerValue(nullptr);
}

} // namespace tovk::page_commands
