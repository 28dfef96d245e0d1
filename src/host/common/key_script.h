#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/key_string.h"

// One key of a --keys script, typed once the program has made `at` polls.
struct ScriptKey {
  enum class Kind { Key, Break, Pause } kind = Kind::Key;
  KeyString key;
  std::uint64_t at = 0;
};

struct KeyScriptResult {
  std::vector<ScriptKey> keys;
  std::string error;  // empty when the script is well formed
};

// "0,@5000,right,up,@9000,esc": printable characters, key names and @N.
KeyScriptResult ParseKeyScript(std::string_view script);

// One token of a script, without its comma and not empty: appends its key to
// `keys`, or for @N sets `at`, the count of the keys after it. Returns the
// error, empty when the token is well formed. For readers of scripts laid
// out otherwise, such as --keys-file.
std::string ReadKeyToken(std::string_view token, std::uint64_t& at, std::vector<ScriptKey>& keys);
