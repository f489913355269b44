#pragma once
// Bytes as a C++ string literal, for the build-time tools that write data into sources.
#include <cstddef>
#include <ostream>
#include <string>

namespace tovk::tools {

// Every byte as a hex escape: a following hex digit would extend an escape, so none is left
// bare. The literal goes on in a new piece every 1000 bytes, to keep lines short.
inline void write_byte_literal(std::ostream &out, const std::string &bytes) {
  static const char hex[] = "0123456789abcdef";
  out << "\"";
  std::size_t col = 0;
  for (unsigned char c : bytes) {
    if (col >= 4000) {
      out << "\"\n\"";
      col = 0;
    }
    out << "\\x" << hex[c >> 4] << hex[c & 15];
    col += 4;
  }
  out << "\"";
}

} // namespace tovk::tools
