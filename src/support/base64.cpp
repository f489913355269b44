#include "support/base64.h"

#include <array>

#include <fmt/format.h>

namespace tovk::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> t{};
  for (auto &v : t)
    v = -1;
  for (int i = 0; i < 64; ++i)
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kTable = make_table();

std::string encode_bytes(const std::uint8_t *p, std::size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (n - i == 1) {
    const std::uint32_t v = p[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (n - i == 2) {
    const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

} // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
  return encode_bytes(bytes.data(), bytes.size());
}
std::string encode(std::string_view bytes) {
  return encode_bytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

std::expected<std::vector<std::uint8_t>, std::string> decode(std::string_view text) {
  auto bad_symbol = [&](std::size_t i) {
    return std::unexpected(
        fmt::format("Invalid symbol {}, offset {}.", static_cast<unsigned char>(text[i]), i));
  };
  // Symbols before the padding; padding only in the last quad, one or two "=".
  std::size_t data_len = text.size();
  while (data_len > 0 && text[data_len - 1] == '=')
    --data_len;
  for (std::size_t i = 0; i < data_len; ++i)
    if (kTable[static_cast<unsigned char>(text[i])] < 0) {
      if (text[i] == '=')
        return std::unexpected(std::string("Invalid padding"));
      return bad_symbol(i);
    }
  const std::size_t pad = text.size() - data_len;
  if (text.size() % 4 != 0 || pad > 2) {
    if (pad > 0 && text.size() % 4 == 0)
      return std::unexpected(std::string("Invalid padding"));
    if (pad == 0 && data_len % 4 == 1)
      return std::unexpected(fmt::format("Invalid input length: {}", text.size()));
    return std::unexpected(std::string("Invalid padding"));
  }
  std::vector<std::uint8_t> out;
  out.reserve(data_len / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data_len; ++i) {
    acc = (acc << 6) | static_cast<std::uint32_t>(kTable[static_cast<unsigned char>(text[i])]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Leftover bits of the last symbol must be zero, so each text decodes from one form.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
    return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.",
                                       static_cast<unsigned char>(text[data_len - 1]),
                                       data_len - 1));
  if (data_len % 4 == 1)
    return std::unexpected(fmt::format("Invalid input length: {}", text.size()));
  return out;
}

} // namespace tovk::base64
