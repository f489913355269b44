#include "shell/command_row.h"

namespace tovk::command::detail {

CommandAnswer parse_text(std::expected<std::string, std::string> text) {
  if (!text)
    return std::unexpected(std::move(text.error()));
  // Parsed keeping the writer's member order, which the page is promised.
  auto value = host::AnswerValue::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded())
    return std::unexpected(std::string("The command's answer is not valid JSON."));
  return value;
}

} // namespace tovk::command::detail
