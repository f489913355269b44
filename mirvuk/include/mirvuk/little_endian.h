#pragma once
// Little-endian integers in the word finder's binary files, whatever the machine's order.
// The readers do not check bounds: each file's open() checks every offset first.
#include <bit>
#include <cstdint>
#include <cstring>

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

} // namespace mirvuk::detail
