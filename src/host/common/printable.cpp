/*
 * Escapes bytes outside space to tilde as two lowercase hex digits: a newline becomes \x0a, and a
 * UTF-8 letter is escaped byte by byte.
 */
#include "host/common/printable.h"

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line;
  for (const char c : text) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 127 too.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= ' ' && byte <= '~') {
      line.push_back(c);
    } else {
      line += "\\x";
      line.push_back(kHex[byte >> 4]);
      line.push_back(kHex[byte & 15]);
    }
  }
  return line;
}
