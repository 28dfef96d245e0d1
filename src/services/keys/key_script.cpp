/*
 * Translates between key script text and ScriptKey values. ParseKeyScript cuts a script at its
 * commas and hands the tokens in order to ReadKeyToken, which either appends a key or moves the
 * running poll count that later keys are stamped with. KeyToken goes the other way for one key,
 * without its count. Both directions search kNames, so a change there affects reading and writing
 * alike.
 */
#include "services/keys/key_script.h"

#include "services/text/hex.h"
#include "services/text/printable.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace {

struct Name {
  std::string_view name;
  ScriptKey::Kind kind;
  KeyString key;
};

// Comma, hash and space need names: the first separates tokens, the second starts a comment in a
// key file, and the third is refused as a single character.
constexpr Name kNames[] = {
    {"enter", ScriptKey::Kind::Key, kKeyEnter},
    {"esc", ScriptKey::Kind::Key, kKeyEsc},
    {"space", ScriptKey::Kind::Key, KeyString::Char(' ')},
    {"comma", ScriptKey::Kind::Key, KeyString::Char(',')},
    {"hash", ScriptKey::Kind::Key, KeyString::Char('#')},
    {"up", ScriptKey::Kind::Key, kKeyUp},
    {"down", ScriptKey::Kind::Key, kKeyDown},
    {"left", ScriptKey::Kind::Key, kKeyLeft},
    {"right", ScriptKey::Kind::Key, kKeyRight},
    {"stop", ScriptKey::Kind::Break, {}},
    {"ctrl-c", ScriptKey::Kind::Break, {}},
    {"ctrl-s", ScriptKey::Kind::Pause, {}},
    {"none", ScriptKey::Kind::Key, {}},
    {"end", ScriptKey::Kind::End, {}},
    {"off", ScriptKey::Kind::PowerOff, {}},
};

// "0xHH" or "0xHHHH": a key by its one or two bytes, as PollKey returns it.
bool ReadCodeToken(std::string_view token, KeyString& key) {
  // Only one or two whole bytes pass: "0x1B" has size 4, so length is (4 - 2) / 2 = 1 and the byte
  // 1 * 16 + 11 = 27. A bad digit later on leaves key partly filled, so it counts only when the
  // result is true.
  if ((token.size() != 4 && token.size() != 6) || token[0] != '0' || (token[1] != 'x' && token[1] != 'X')) return false;
  key.length = static_cast<std::uint8_t>((token.size() - 2) / 2);
  for (std::size_t i = 0; i < key.length; ++i) {
    const int high = HexDigitValue(token[2 + 2 * i]), low = HexDigitValue(token[3 + 2 * i]);
    if (high < 0 || low < 0) return false;
    key.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace

std::string ReadKeyToken(std::string_view token, std::uint64_t& at, std::vector<ScriptKey>& keys) {
  // A lone "@" falls through to the single characters and is a key itself.
  if (token.size() > 1 && token[0] == '@') {
    std::uint64_t n = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data() + 1, end, n);
    // On overflow from_chars still runs past all the digits, so ptr == end tells a pure but too
    // large number from one with other text after it.
    if (ec == std::errc::result_out_of_range && ptr == end)
      return "poll count too large: at most " + std::to_string(UINT64_MAX) + ": " + Quoted(token);
    if (ec != std::errc() || ptr != end) return "not a poll count: " + Quoted(token);
    // An equal count is accepted, so counts never decrease along the script.
    if (n < at) return "poll count goes back: " + Quoted(token);
    at = n;
  } else if (token.size() == 1) {
    const auto c = static_cast<unsigned char>(token[0]);
    if (c <= ' ' || c > '~') return "not a printable key: " + Quoted(token);
    keys.push_back({ScriptKey::Kind::Key, KeyString::Char(c), at});
  } else {
    const Name* found = nullptr;
    for (const Name& name : kNames)
      if (name.name == token) found = &name;
    if (KeyString code; !found && ReadCodeToken(token, code)) {
      keys.push_back({ScriptKey::Kind::Key, code, at});
      return {};
    }
    if (!found) {
      // One character all the same, of a kind no key of the machine makes.
      if (PrintableUtf8Length(token) == token.size()) return "not a key the keyboard can type: " + Quoted(token);
      return "unknown key name: " + Quoted(token);
    }
    keys.push_back({found->kind, found->key, at});
  }
  return {};
}

KeyScriptResult ParseKeyScript(std::string_view script) {
  KeyScriptResult result;
  if (script.empty()) return result;
  std::uint64_t at = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = script.find(',', start);
    const std::string_view token = script.substr(start, comma == std::string_view::npos ? script.npos : comma - start);
    // A trailing comma ends up here too: "a," leaves start at 2, the script's size, where substr
    // gives an empty token, reported at character 3.
    if (token.empty()) {
      // An empty token has no text to name; its place in the script does.
      result.error = "empty key at character " + std::to_string(start + 1) + " of the script";
      return result;
    }
    result.error = ReadKeyToken(token, at, result.keys);
    // Keys read before the bad token stay in the result, so error must be checked before keys is
    // used.
    if (!result.error.empty()) return result;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return result;
}

std::string KeyToken(const ScriptKey& key) {
  switch (key.kind) {
    case ScriptKey::Kind::Break: return "stop";
    case ScriptKey::Kind::Pause: return "ctrl-s";
    case ScriptKey::Kind::End: return "end";
    case ScriptKey::Kind::PowerOff: return "off";
    case ScriptKey::Kind::Key: break;
  }
  if (key.key.empty()) return "none";
  // The names come before the plain character, or a comma key would be written as "," and split
  // the script when read back.
  for (const Name& name : kNames)
    if (name.kind == ScriptKey::Kind::Key && !name.key.empty() && name.key == key.key) return std::string(name.name);
  const std::uint8_t first = key.key.bytes[0];
  if (key.key.length == 1 && first > ' ' && first <= '~') return std::string(1, static_cast<char>(first));
  std::string code = "0x";
  for (std::size_t i = 0; i < key.key.length; ++i) AppendHexByte(code, key.key.bytes[i]);
  return code;
}
