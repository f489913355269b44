#include "support/uuid.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "base/os.h"

namespace tovk {

std::string new_uuid_v4() {
  std::array<std::uint8_t, 16> b{};
  if (!os::random_bytes(std::as_writable_bytes(std::span(b)))) {
    std::fputs("tovk: the system random source failed\n", stderr);
    std::abort();
  }
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 0x0F];
  }
  return out;
}

} // namespace tovk
