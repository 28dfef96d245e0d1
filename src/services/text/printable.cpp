#include "services/text/printable.h"

#include <cstdint>

#include "services/text/hex.h"

namespace {

// Code points that a terminal would not show as one character of their own:
// the C1 controls, and the invisible marks that reorder or hide text around
// them.
bool Invisible(std::uint32_t c) {
  return c < 0xA0 || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xFFFE || c == 0xFFFF;
}

}  // namespace

std::size_t PrintableUtf8Length(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t c = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0u) != 0x80u) return 0;
    c = c << 6 | (b & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past Unicode are not UTF-8.
  if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF || Invisible(c)) return 0;
  return length;
}

std::string Quoted(std::string_view token) {
  std::size_t kept = token.size();
  if (kept > kQuotedBytes) {
    kept = kQuotedBytes;
    // A character that the cut would split is left out whole: the quote
    // never ends in stray bytes that Printable would show as \xNN.
    std::size_t start = kept;
    while (start > 0 && kept - start < 3 && (static_cast<unsigned char>(token[start]) & 0xC0u) == 0x80u) --start;
    if (start < kept && start + PrintableUtf8Length(token.substr(start)) > kept) kept = start;
  }
  std::string quoted(1, '\'');
  quoted += Printable(token.substr(0, kept));
  if (kept < token.size()) quoted += "\u2026";
  quoted += '\'';
  return quoted;
}

std::string Printable(std::string_view text) {
  std::string line;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= ' ' && byte <= '~') {
      line.push_back(text[i++]);
    } else if (const std::size_t n = PrintableUtf8Length(text.substr(i))) {
      line.append(text.substr(i, n));
      i += n;
    } else {
      line += "\\x";
      AppendHexByte(line, byte, HexCase::Lower);
      ++i;
    }
  }
  return line;
}
