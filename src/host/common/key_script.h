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
