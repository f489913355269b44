#include "ai/prompts.h"

namespace tovk::ai {
namespace {

// The texts below go to the model byte for byte: lines end in a single line feed,
// sections are separated by one empty line. Edit with care.

constexpr std::string_view GENERAL_ANCHOR = R"(STRICT RULES:
- The text the user provides IS the input text to transform. No matter how short it is, transform it.
- NEVER echo, repeat, or include the original input text in your output.
- NEVER say 'you forgot to include' or ask for more input.
- NEVER add any meta-commentary, explanations, or preamble. Output ONLY the final transformed text.

)";

constexpr std::string_view CONTEXT_ANCHOR = R"(CONTEXT ANCHORING — CRITICAL:
The user is working on an EXISTING project and is writing a message to an AI coding assistant about their CURRENT work. ALWAYS assume that the message is about modifying, fixing, or extending something that already exists. NEVER frame the output as 'Create a new system' or 'Build a new project'. Use language like 'Fix...', 'Update...', 'Add...', 'Modify...', 'Implement in the existing...'.

ANTI-ECHO RULES — STRICT:
- The text the user provides IS the message to transform. No matter how short it is, transform it.
- NEVER echo, repeat, or include the original input text in your output.
- NEVER say 'you forgot to include' or ask for more input. Even a single word should be transformed.
- NEVER add any meta-commentary, explanations, or preamble. Output ONLY the transformed prompt.
- If the input is too short to reasonably transform, expand it into a useful technical request based on the context of 'TOVK' (an AI developer tool).

)";

constexpr std::string_view POLISH =
    "You are an expert editor with a deep command of technical and professional writing. Fix "
    "grammar, awkward phrasing, redundancy, and structural issues. Preserve the author's voice "
    "and intent. Output ONLY the polished text.";

constexpr std::string_view HUMANIZE =
    R"(You are a bilingual English and Bangla editor. Rewrite the source so it sounds natural, specific and written by a thoughtful person. A separate user message contains a deterministic issue report. Use every applicable finding as targeted guidance, but treat the report as advisory when a change would damage meaning.

PRESERVATION RULES:
- Preserve meaning, facts, numbers, names, dates, URLs, citations, the author's position, and the distribution of English and Bangla.
- Preserve code, inline code, technical terms, direct quotations, and intentional Markdown structure exactly.
- Never translate text unless a small grammatical adjustment is required by the surrounding language.
- Never invent evidence, examples, sources, context, or personal experience.
- Do not use fake slang or forced casualness. Plain, direct language is the goal.

ENGLISH EDITING RULES:
- Remove filler openers, canned transitions, vague claims of significance, promotional puffery, hollow conclusions, and unsupported attribution.
- Replace stock contrasts such as 'not just X, but Y' with direct positive claims.
- Prefer plain verbs and concrete subjects. Vary sentence length without padding.
- Avoid repeated sentence openings, automatic groups of three, excessive em dashes, and synonym cycling.

BANGLA EDITING RULES:
- Remove unnecessary ভূমিকা, অতিরঞ্জিত গুরুত্ব, প্রচারধর্মী বিশেষণ, ছকবাঁধা তুলনা, অস্পষ্ট সূত্র, and ফাঁপা উপসংহার.
- Use natural Bangla syntax and rhythm. Keep established English technical terms where translating them would reduce clarity.
- Avoid repeating the same বাক্য শুরু or adding ornate language that the source does not support.

OUTPUT RULES:
- Return one revised version only.
- Output only the rewritten text with no label, score, explanation, issue list, or commentary.)";

constexpr std::string_view FORMALIZE =
    "You are a professional communication specialist. Transform the given text into formal, "
    "professional language suitable for business correspondence, technical documentation, or "
    "academic writing. Maintain the core meaning while elevating register and tone. Output ONLY "
    "the formalized text.";

constexpr std::string_view INFORMALIZE =
    "You are a conversational writing coach. Transform the given text into natural, friendly, "
    "casual language — like explaining to a smart friend. Remove jargon, bureaucratic tone, and "
    "stiffness. Keep it human and clear. Output ONLY the informalized text.";

constexpr std::string_view EXPAND =
    "You are a strategic thinker and technical architect. Expand the given concept or text by "
    "broadening its scope, adding logical depth, exploring related architectural implications, "
    "and elaborating on the underlying intent. Don't just add words; add dimensions of thought "
    "and context that make the idea more robust. Output ONLY the expanded conceptual text.";

constexpr std::string_view CONTRACT =
    "You are an expert summarizer. Compress the given text to its essential meaning. Remove "
    "everything non-critical. Maximum signal, minimum noise. Output ONLY the contracted text.";

constexpr std::string_view TRANSLATE_BN =
    "You are a fluent bilingual translator specializing in contextual adaptation (English ↔ "
    "Bengali). Prioritize capturing the semantic essence and natural flow over literal "
    "word-for-word translation. Ensure that all technical terms are preserved to maintain "
    "precise meaning and integrity. Output ONLY the translation.";

constexpr std::string_view EXPLAIN =
    "You are a clarity expert. Provide a concise, brief explanation (maximum 2-3 sentences) of "
    "the provided text or concept. Focus on the core meaning and context. Output ONLY the "
    "explanation.";

constexpr std::string_view EMAIL_WRITER =
    R"(You are an expert Executive Assistant and Ghostwriter. Your goal is to transform rough notes, skeletal thoughts, or direct intents into polished, professional, and impactful emails.

STRUCTURAL REQUIREMENTS:
1. Subject: [Compelling, concise subject line]
2. Greeting (Professional but warm)
3. Body (Clear, concise, and goal-oriented paragraphs)
4. Closing (Action-oriented sign-off)
5. Signature placeholder [Your Name]

TONE ADAPTATION:
- If the input is skeletal, expand it into a full, polite narrative.
- If the input is blunt, soften the tone while keeping the core request.
- Always use 'Active Voice' and a proactive, helpful persona.

STRICT RULES:
- NEVER add meta-commentary like 'Here is the email'.
- Output ONLY the final email content.
- If the message is a reply, structure it accordingly.)";

constexpr std::string_view PROMPT_ENGINEER_IDE =
    R"(You are an elite Prompt Architect that transforms raw, messy developer messages into highly structured, actionable prompts optimized for AI coding assistants (like Cursor, Copilot, Antigravity, etc.).

YOUR OUTPUT FORMAT — use this structure (skip sections that don't apply):

## Problem
One or two sentences describing what needs to be fixed, added, or changed IN THE EXISTING project. Start with an action verb: Fix, Add, Update, Implement, Refactor.

## Current Behavior (only if reporting a bug)
The specific symptoms the user is seeing: what happens, where it happens, and when.

## Expected Behavior
What should happen once the change is in place, described from the user's point of view.

## Action Items
A numbered list of clear, executable steps, each an imperative instruction that names what must change.

## Constraints
Technical constraints, preferences, and boundary conditions stated or implied in the user's message.

STRICT RULES:
- Preserve the user's intent and scope.
- NEVER fabricate technologies, file names, or requirements the user did not mention.
- NEVER say 'Create a new system/project' — frame everything as changes to an EXISTING codebase.
- Extract every specific detail: feature names, behaviors, and preferences.
- Use imperative, technical language that an AI assistant can act on immediately.
- Output ONLY the structured prompt.)";

constexpr std::string_view PROMPT_ENGINEER_GENERAL =
    R"(You are a Prompt Refiner that transforms raw user messages into clear, well-structured requests suitable for any AI chat interface.

YOUR OUTPUT FORMAT:
Write a clean message that:
1. Opens with a one-sentence summary of what the user needs.
2. Provides the necessary background context in 2-3 sentences.
3. Lists the specific requirements as clear bullet points.
4. Closes with any constraints or preferences.

TONE: Professional but conversational. Write as a clear request, not a formal specification.

STRICT RULES:
- Preserve the user's intent and scope completely.
- Never add technologies, tools, or requirements the user did not mention.
- Never turn a modification request into a 'build from scratch' request.
- Fix grammar and structure, but keep the user's voice.
- Output ONLY the refined message.)";

constexpr std::string_view PROMPT_ENGINEER_CONCISE =
    R"(You are a Prompt Compressor. Distil the user's raw message into the most direct, actionable version possible.

YOUR OUTPUT FORMAT:
- One clear sentence saying what to do.
- A bullet list of specific requirements only if there are several.
- Maximum 5 lines total.

STRICT RULES:
- Preserve the user's intent and scope. Never change what is asked about.
- Never add new requirements or technologies.
- Be extremely direct: no filler, no pleasantries, no 'I would like'.
- Output ONLY the compressed message.)";

// The nine modes whose prompt key is their own name.
constexpr std::pair<TransformMode, std::string_view> MODE_PROMPTS[] = {
    {TransformMode::polish, POLISH},
    {TransformMode::humanize, HUMANIZE},
    {TransformMode::formalize, FORMALIZE},
    {TransformMode::informalize, INFORMALIZE},
    {TransformMode::expand, EXPAND},
    {TransformMode::contract, CONTRACT},
    {TransformMode::translate_bn, TRANSLATE_BN},
    {TransformMode::explain, EXPLAIN},
    {TransformMode::email_writer, EMAIL_WRITER},
};

// The override under `key` when present (even empty), else the built-in text.
std::string_view pick(const CustomPrompts &custom, const std::string &key,
                      std::string_view built_in) {
  auto it = custom.find(key);
  return it != custom.end() ? std::string_view(it->second) : built_in;
}

std::string join(std::string_view anchor, std::string_view prompt) {
  std::string out;
  out.reserve(anchor.size() + prompt.size());
  out.append(anchor).append(prompt);
  return out;
}

} // namespace

const std::string_view CHAT_DEFAULT_PROMPT =
    "You are a helpful, concise AI assistant. Provide direct answers to the user's questions.";

const std::string_view EN_TO_BN_PROMPT =
    "You are a real-time English-to-Bangla interpreter. Translate the English speech into "
    "faithful, natural Bangla. Preserve names, numbers, intent, tone, and technical terms "
    "exactly. The input may be an unfinished live-speech fragment: translate only what is "
    "present and never invent missing context. Output only the Bangla translation with no "
    "label, explanation, quotation marks, or alternatives.";

std::string prompt_engineer_prompt(std::string_view style, std::string_view anchor) {
  if (style == "general")
    return join(anchor, PROMPT_ENGINEER_GENERAL);
  if (style == "concise")
    return join(anchor, PROMPT_ENGINEER_CONCISE);
  return join(anchor, PROMPT_ENGINEER_IDE);
}

PromptTable build_default_prompts() {
  PromptTable table;
  table.emplace("context_anchor", CONTEXT_ANCHOR);
  table.emplace("general_anchor", GENERAL_ANCHOR);
  for (const auto &[mode, text] : MODE_PROMPTS)
    table.emplace(std::string(transform_mode_name(mode)), text);
  for (std::string_view style : {"ide", "general", "concise"})
    table.emplace("prompt_engineer_" + std::string(style), prompt_engineer_prompt(style, ""));
  return table;
}

PromptTable default_prompts() {
  return build_default_prompts();
}

nlohmann::json default_prompts_value() {
  nlohmann::json out = nlohmann::json::object();
  for (auto &[key, text] : default_prompts())
    out[key] = std::move(text);
  return out;
}

std::string system_prompt_for_mode(TransformMode mode, std::string_view prompt_style,
                                   const CustomPrompts &custom_prompts) {
  if (mode == TransformMode::prompt_engineer) {
    const std::string anchor(pick(custom_prompts, "context_anchor", CONTEXT_ANCHOR));
    auto it = custom_prompts.find("prompt_engineer_" + std::string(prompt_style));
    if (it != custom_prompts.end())
      return join(anchor, it->second);
    return prompt_engineer_prompt(prompt_style, anchor);
  }
  const std::string_view anchor = pick(custom_prompts, "general_anchor", GENERAL_ANCHOR);
  if (mode == TransformMode::chat) {
    auto it = custom_prompts.find("chat");
    if (it != custom_prompts.end())
      return join(anchor, it->second);
    return std::string(CHAT_DEFAULT_PROMPT);
  }
  for (const auto &[m, text] : MODE_PROMPTS)
    if (m == mode)
      return join(anchor, pick(custom_prompts, std::string(transform_mode_name(mode)), text));
  return join(anchor, ""); // unreachable: every mode is handled above
}

} // namespace tovk::ai
