#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "services/text/hex.h"

namespace {

struct DigitCase {
  char c;
  int value;
};

// Both ends of each range in both cases, and the characters just outside
// them: '/' and ':' around the digits, '@' and 'G' around the capitals,
// '`' and 'g' around the small letters.
const DigitCase kDigits[] = {
    {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'c', 12},  {'C', 12},    {'/', -1},    {':', -1},
    {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'x', -1}, {' ', -1}, {'\0', -1}, {'\x80', -1}, {'\xff', -1},
};

TEST(Hex, DigitValueInEitherCase) {
  for (const DigitCase& d : kDigits)
    EXPECT_EQ(HexDigitValue(d.c), d.value) << "character " << static_cast<int>(static_cast<unsigned char>(d.c));
}

struct ByteCase {
  std::uint8_t byte;
  const char* upper;
  const char* lower;
};

const ByteCase kBytes[] = {
    {0x00, "00", "00"}, {0x09, "09", "09"}, {0x0A, "0A", "0a"},
    {0xA0, "A0", "a0"}, {0x82, "82", "82"}, {0xFF, "FF", "ff"},
};

TEST(Hex, ByteAsTwoDigitsHighFirst) {
  for (const ByteCase& b : kBytes) {
    std::string upper = "%", lower = "\\x";
    AppendHexByte(upper, b.byte);
    AppendHexByte(lower, b.byte, HexCase::Lower);
    EXPECT_EQ(upper, std::string("%") + b.upper);
    EXPECT_EQ(lower, std::string("\\x") + b.lower);
  }
}

// Every byte written in either case reads back as itself.
TEST(Hex, EveryByteReadsBack) {
  for (int byte = 0; byte < 256; ++byte)
    for (const HexCase letters : {HexCase::Upper, HexCase::Lower}) {
      std::string text;
      AppendHexByte(text, static_cast<std::uint8_t>(byte), letters);
      ASSERT_EQ(text.size(), 2u);
      EXPECT_EQ(HexDigitValue(text[0]) * 16 + HexDigitValue(text[1]), byte) << text;
    }
}

}  // namespace
