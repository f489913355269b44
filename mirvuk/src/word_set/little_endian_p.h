#pragma once
// Little-endian integers in the word finder's binary files, whatever the machine's order.
// The readers do not check bounds: each file's open() checks every offset first.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace mirvuk::detail {

inline std::uint32_t read_u32(const char *p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big)
    v = std::byteswap(v);
  return v;
}

inline std::uint16_t read_u16(const char *p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big)
    v = std::byteswap(v);
  return v;
}

inline void put_u32(std::string &out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Keeps the low 16 bits.
inline void put_u16(std::string &out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

} // namespace mirvuk::detail
