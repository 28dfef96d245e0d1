#pragma once
#include <cstdint>

// What PollKey returns: empty, one character, or character 0 and a key code.
// A fixed two-byte string, so that polling never allocates.
struct KeyString {
  std::uint8_t length = 0;
  std::uint8_t bytes[2] = {0, 0};

  static constexpr KeyString Char(std::uint8_t c) { return KeyString{1, {c, 0}}; }
  static constexpr KeyString Special(std::uint8_t code) { return KeyString{2, {0, code}}; }
  constexpr bool empty() const { return length == 0; }
  friend constexpr bool operator==(const KeyString& a, const KeyString& b) {
    return a.length == b.length && (a.length < 1 || a.bytes[0] == b.bytes[0]) &&
           (a.length < 2 || a.bytes[1] == b.bytes[1]);
  }
};

inline constexpr KeyString kKeyEnter = KeyString::Char(13);
inline constexpr KeyString kKeyEsc = KeyString::Char(27);
inline constexpr KeyString kKeyUp = KeyString::Special(72);
inline constexpr KeyString kKeyDown = KeyString::Special(80);
inline constexpr KeyString kKeyLeft = KeyString::Special(75);
inline constexpr KeyString kKeyRight = KeyString::Special(77);
