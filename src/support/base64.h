#pragma once
// Standard base64 (RFC 4648 alphabet with "+" and "/", "=" padding).
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovk::base64 {

std::string encode(std::span<const std::uint8_t> bytes);
std::string encode(std::string_view bytes);

// Strict: padding required, no white space, unused bits of the last symbol must be
// zero. Errors: "Invalid symbol {byte}, offset {index}.", "Invalid last symbol
// {byte}, offset {index}.", "Invalid padding", "Invalid input length: {len}".
std::expected<std::vector<std::uint8_t>, std::string> decode(std::string_view text);

} // namespace tovk::base64
