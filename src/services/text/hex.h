#pragma once
#include <cstdint>
#include <string>

// Hexadecimal digits, read in either case: a key's code ("0x82a0"), a
// page's query ("%2C"). Written in the case that each text keeps: upper
// for codes and queries, lower for Printable's "\x1b".

// The value of one hexadecimal digit, 0-9, a-f or A-F; -1 for any other
// character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class HexCase { Upper, Lower };

// Appends `byte` as two hexadecimal digits, the high one first.
inline void AppendHexByte(std::string& text, std::uint8_t byte, HexCase letters = HexCase::Upper) {
  const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  text += digits[byte >> 4];
  text += digits[byte & 15];
}
