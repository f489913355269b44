#include "host/bridge.h"

#include "support/json_read.h"

namespace tovk::host {

std::expected<CommandCall, std::string> decode_command(std::string_view window_label,
                                                       std::string_view message) {
  auto parsed = json::parse_json_text(message);
  if (!parsed)
    return std::unexpected("The command message is not valid JSON: " + parsed.error());
  const nlohmann::json &value = *parsed;
  if (!value.is_object())
    return std::unexpected(std::string("The command message is not an object."));
  auto cmd = value.find("cmd");
  if (cmd == value.end() || !cmd->is_string() || cmd->get_ref<const std::string &>().empty())
    return std::unexpected(std::string("The command message has no command name."));
  CommandCall call{std::string(window_label), cmd->get<std::string>(), nlohmann::json::object()};
  if (auto args = value.find("args"); args != value.end() && !args->is_null()) {
    if (!args->is_object())
      return std::unexpected(std::string("The command arguments are not an object."));
    call.args = *args;
  }
  return call;
}

std::string encode_answer(const std::expected<AnswerValue, std::string> &answer) {
  // Ordered, so that a record keeps its field order on the way to the page.
  AnswerValue out = AnswerValue::object();
  if (answer)
    out["ok"] = *answer;
  else
    out["error"] = answer.error();
  return out.dump(-1, ' ', false, AnswerValue::error_handler_t::replace);
}

} // namespace tovk::host
