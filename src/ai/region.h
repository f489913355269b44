#pragma once
// The screen-region question: the rectangle dragged on the selection overlay is captured
// as a PNG, kept for follow-up questions, sent with a fixed question to the AI service,
// and the answer shown in the result window as an "explain" result.
#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/transform.h"
#include "support/json_read.h"

namespace tovk::ai {

inline constexpr std::string_view SELECTION_OVERLAY = "selection-overlay";

inline constexpr std::string_view VISION_SYSTEM_PROMPT =
    "You are a helpful assistant that can see and understand images. Provide a concise "
    "explanation or answer based on the provided image.";
inline constexpr std::string_view VISION_QUESTION =
    "Please explain what is in this selected area of my screen.";
inline constexpr std::string_view SCREEN_CAPTURE_INPUT = "[Screen Capture]";
inline constexpr std::string_view VISION_ENGINE = "groq-vision";
inline constexpr double VISION_TEMPERATURE = 0.2;
inline constexpr int VISION_MAX_TOKENS = 1024;
inline constexpr std::chrono::milliseconds REGION_RESULT_DELAY{50};

inline constexpr std::string_view REGION_INVALID = "The selected region is invalid.";
inline constexpr std::string_view REGION_SIZE =
    "Select a screen area between 9 and 10,000 pixels per side.";
inline constexpr std::string_view NO_SCREENS = "No screens found";
inline constexpr std::string_view NO_VISION_KEY = "No Groq API key is configured.";
inline constexpr std::string_view EMPTY_VISION_RESPONSE = "Groq returned an empty vision response";
inline constexpr std::string_view VISION_FAILED_TITLE = "Tovra screen capture failed";

// The rectangle chosen on the overlay, in the overlay page's CSS pixels from the top-left
// corner of the monitor it covers.
struct Region {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Region &) const = default;
};

// An object {x, y, width, height} or an array of the four numbers. Pure.
json::Read<Region> region_from_value(const nlohmann::json &v);

// The vision request body (members in key order). Pure.
nlohmann::json vision_request_body(std::string_view png_base64);

// Hides and destroys the overlay when it exists. Error: the destroy's text.
std::expected<void, std::string> close_selection_overlay(const AiServices &services);

// The whole question. Errors before the overlay closes leave it open and change nothing;
// errors after it are also logged, notified and clear the press's image. Keeps the image
// and then the answer as an "explain" result in services.press. The async runtime.
std::expected<void, std::string> ask_ai_about_region(const AiServices &services,
                                                     const Region &region);

} // namespace tovk::ai
