#pragma once
// How a page's command reaches the program: the host decodes it, checks that it came from
// one of the program's own pages, and hands it to one CommandHandler.
#include <expected>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace tovk::host {

struct CommandCall {
  std::string window_label; // the window whose page sent it
  std::string command;      // snake_case name, e.g. "transform_text"
  nlohmann::json args;      // always a JSON object (camelCase keys)
};

// A command's JSON result. Its objects keep their members in the order they were put in,
// so a record reaches the page in its writer's field order (nlohmann::json would sort
// them by key). A nlohmann::json converts to it.
using AnswerValue = nlohmann::ordered_json;

// The answer: a JSON result or the error text shown to the user. Call it exactly once,
// from any thread; the host carries it back to the page on the loop thread.
using CommandReply = std::function<void(std::expected<AnswerValue, std::string>)>;

// Called on the loop thread for every accepted command. It may answer at once or keep the
// reply and answer later (from a task on another thread).
using CommandHandler = std::function<void(CommandCall call, CommandReply reply)>;

} // namespace tovk::host
