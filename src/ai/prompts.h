#pragma once
// The built-in system prompts and the choice of a transform's system prompt. A system
// prompt is an anchor followed directly by a mode prompt; the user's overrides
// (`custom_prompts`) replace either piece by key, a present key winning even when empty.
// Everything here is pure and callable from any thread.
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "state/records.h"

namespace tovk::ai {

using PromptTable = std::map<std::string, std::string>;
using CustomPrompts = std::map<std::string, std::string>;

// Outside the table: the chat mode's prompt when "chat" is not overridden, and the
// English-to-Bangla translation prompt.
extern const std::string_view CHAT_DEFAULT_PROMPT;
extern const std::string_view EN_TO_BN_PROMPT;

// The anchor followed by the built-in prompt_engineer prompt of `style`: "general",
// "concise", else (exact comparison; "ide", empty, unknown) the ide prompt.
std::string prompt_engineer_prompt(std::string_view style, std::string_view anchor);

// The 14 built-in entries (the two anchors, the nine mode prompts, the three bare
// prompt_engineer prompts); no "chat".
PromptTable build_default_prompts();
PromptTable default_prompts();
// The answer of `get_default_prompts`: an object of the 14 entries.
nlohmann::json default_prompts_value();

// The system prompt of one transform.
std::string system_prompt_for_mode(TransformMode mode, std::string_view prompt_style,
                                   const CustomPrompts &custom_prompts);

} // namespace tovk::ai
