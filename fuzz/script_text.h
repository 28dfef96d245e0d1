#pragma once
// Key scripts written back as text, so that a parsed script can be parsed
// again and compared, and so that the program's fuzzer types its keys through
// the same parser as --keys.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/common/key_script.h"

namespace fuzz {

inline std::optional<std::string> KeyName(const ScriptKey& k) {
  switch (k.kind) {
    case ScriptKey::Kind::Break: return "stop";
    case ScriptKey::Kind::Pause: return "ctrl-s";
    case ScriptKey::Kind::Key: break;
  }
  if (k.key.length == 1) {
    const std::uint8_t c = k.key.bytes[0];
    if (c == 13) return "enter";
    if (c == 27) return "esc";
    if (c == ' ') return "space";
    if (c == ',') return "comma";
    if (c > ' ' && c <= '~') return std::string(1, static_cast<char>(c));
    return std::nullopt;
  }
  if (k.key.length == 2 && k.key.bytes[0] == 0) {
    switch (k.key.bytes[1]) {
      case 72: return "up";
      case 80: return "down";
      case 75: return "left";
      case 77: return "right";
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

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

// A message for one line of a terminal: printable ASCII only.
inline bool OneReadableLine(const std::string& message) {
  for (const char c : message)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') return false;
  return !message.empty();
}

}  // namespace fuzz
