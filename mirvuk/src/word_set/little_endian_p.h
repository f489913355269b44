#pragma once
// Writers of the little-endian integers that mirvuk/little_endian.h reads.
#include <cstdint>
#include <string>

#include "mirvuk/little_endian.h"

namespace mirvuk::detail {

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
