#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/key_string.h"
#include "screen/machine.h"

// One key of a --keys script, typed once the program has made `at` polls.
// Besides the keyboard's keys, the ends of a run that no key makes: the
// window's close button (End, as RequestEnd) and the power going off after
// `at` polls (PowerOff, as --polls; the machine folds it into its limit).
struct ScriptKey {
  enum class Kind { Key, Break, Pause, End, PowerOff } kind = Kind::Key;
  KeyString key;
  std::uint64_t at = 0;
};

struct KeyScriptResult {
  std::vector<ScriptKey> keys;
  std::string error;               // empty when the script is well formed
  std::optional<TimeOfDay> clock;  // a key file's clock line
  bool eightColour = false;        // a key file's "eight-colour" line
};

// "0,@5000,right,up,@9000,esc": printable characters, key names and @N.
KeyScriptResult ParseKeyScript(std::string_view script);

// One token of a script, without its comma and not empty: appends its key to
// `keys`, or for @N sets `at`, the count of the keys after it. Returns the
// error, empty when the token is well formed. For readers of scripts laid
// out otherwise, such as --keys-file.
std::string ReadKeyToken(std::string_view token, std::uint64_t& at, std::vector<ScriptKey>& keys);

// The token that ReadKeyToken reads back as `key` (its count aside): the
// name where the key has one ("stop" for either break key), the character
// itself when it is printable, and "0xHH" or "0xHHHH" for any other code.
std::string KeyToken(const ScriptKey& key);
