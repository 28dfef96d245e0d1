#pragma once
#include <string_view>
#include <vector>

#include "screen/key_string.h"

// The machine's keys for text typed as UTF-8, one per character in order:
// printable ASCII as itself, half-width kana as one byte, the rest of
// Shift-JIS (with Microsoft's extensions where the C library knows them) as
// two. Control characters, stray bytes and characters that Shift-JIS lacks
// type nothing.
std::vector<KeyString> TypedKeys(std::string_view utf8);
