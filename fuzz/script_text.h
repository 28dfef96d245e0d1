#pragma once
// Key scripts written back as text, so that a parsed script can be parsed
// again and compared, and so that the program's fuzzer types its keys through
// the same parser as --keys.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/keys/key_script.h"

namespace fuzz {

// Every key has a token now (KeyToken); kept optional for the callers.
inline std::optional<std::string> KeyName(const ScriptKey& k) { return KeyToken(k); }

// The script that types `keys`; nothing when a key has no name in scripts.
inline std::optional<std::string> ScriptText(const std::vector<ScriptKey>& keys) {
  std::string text;
  std::uint64_t at = 0;
  for (const ScriptKey& k : keys) {
    if (!text.empty()) text.push_back(',');
    if (k.at != at) {
      at = k.at;
      text += '@' + std::to_string(at) + ',';
    }
    const std::optional<std::string> name = KeyName(k);
    if (!name) return std::nullopt;
    text += *name;
  }
  return text;
}

inline bool SameKeys(const std::vector<ScriptKey>& a, const std::vector<ScriptKey>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].at != b[i].at || !(a[i].key == b[i].key)) return false;
  return true;
}

// A message for one line of a terminal: printable ASCII and whole UTF-8
// characters, no control character of either range.
inline bool OneReadableLine(const std::string& message) {
  for (std::size_t i = 0; i < message.size();) {
    const auto b = static_cast<unsigned char>(message[i]);
    if (b >= ' ' && b <= '~') {
      ++i;
      continue;
    }
    const std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > message.size()) return false;
    std::uint32_t c = b & (0x7Fu >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(message[i + k]);
      if ((t & 0xC0u) != 0x80u) return false;
      c = c << 6 | (t & 0x3Fu);
    }
    const std::uint32_t least = n == 2 ? 0xA0 : n == 3 ? 0x800 : 0x10000;
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i += n;
  }
  return !message.empty();
}

}  // namespace fuzz
