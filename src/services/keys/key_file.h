#pragma once
#include <string>
#include <string_view>

#include "services/keys/key_script.h"

// A key script laid out in lines, for --keys-file: the tokens of --keys,
// comma-separated as there, with these freedoms:
//   - "#" starts a comment that runs to the end of its line (the key "#" is
//     written "hash");
//   - spaces and tabs around a token are ignored;
//   - a line end separates tokens as a comma does, and a line may end in a
//     comma; lines with nothing on them are skipped; "\r\n" ends a line too,
//     and a UTF-8 byte order mark at the start is skipped;
//   - a line "clock HH:MM:SS[.cc]" (at most one) gives the clock, which
//     --keys-file takes unless --clock is given too, and a line
//     "eight-colour" a machine without 16 colours, as --eight-colour does.
// Errors are those of --keys, led by "line L, column C: " (both from 1), C
// where the bad token starts. A file holds at most 64 MiB and a line at most
// 1 MiB (1048576 bytes), without its line end; past either the error names
// the limit.
KeyScriptResult ParseKeyFile(std::string_view text);

// Reads the file at `path` ("-": standard input) a line at a time and parses
// it, holding one line besides the keys. The error names no file; the
// caller does.
KeyScriptResult ReadKeyFile(const std::string& path);
