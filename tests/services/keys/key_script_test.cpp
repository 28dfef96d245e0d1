#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/keys/key_script.h"

namespace {

using Kind = ScriptKey::Kind;

struct Expected {
  Kind kind;
  KeyString key;
  std::uint64_t at;
};

struct ParseCase {
  const char* script;
  std::vector<Expected> keys;
};

const ParseCase kParseCases[] = {
    {"", {}},
    {"0", {{Kind::Key, KeyString::Char('0'), 0}}},
    {"a,Z,~,!,@",
     {{Kind::Key, KeyString::Char('a'), 0},
      {Kind::Key, KeyString::Char('Z'), 0},
      {Kind::Key, KeyString::Char('~'), 0},
      {Kind::Key, KeyString::Char('!'), 0},
      // "@" alone is the key, not a count.
      {Kind::Key, KeyString::Char('@'), 0}}},
    {"enter,esc,space,comma,hash",
     {{Kind::Key, kKeyEnter, 0},
      {Kind::Key, kKeyEsc, 0},
      {Kind::Key, KeyString::Char(' '), 0},
      {Kind::Key, KeyString::Char(','), 0},
      {Kind::Key, KeyString::Char('#'), 0}}},
    {"up,down,left,right",
     {{Kind::Key, KeyString::Special(72), 0},
      {Kind::Key, KeyString::Special(80), 0},
      {Kind::Key, KeyString::Special(75), 0},
      {Kind::Key, KeyString::Special(77), 0}}},
    {"stop,ctrl-c,ctrl-s", {{Kind::Break, {}, 0}, {Kind::Break, {}, 0}, {Kind::Pause, {}, 0}}},
    // Keys before the first @N wait before the start; @N holds for every key
    // after it, and a count may repeat.
    {"0,1,@5000,right,up,@5000,x,@9000,esc,@18446744073709551615,enter",
     {{Kind::Key, KeyString::Char('0'), 0},
      {Kind::Key, KeyString::Char('1'), 0},
      {Kind::Key, kKeyRight, 5000},
      {Kind::Key, kKeyUp, 5000},
      {Kind::Key, KeyString::Char('x'), 5000},
      {Kind::Key, kKeyEsc, 9000},
      {Kind::Key, kKeyEnter, UINT64_MAX}}},
    {"@0,a,@7", {{Kind::Key, KeyString::Char('a'), 0}}},
};

TEST(KeyScript, Parses) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.script);
    const KeyScriptResult result = ParseKeyScript(c.script);
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(result.keys.size(), c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(result.keys[i].kind, c.keys[i].kind);
      if (c.keys[i].kind == Kind::Key) {
        EXPECT_TRUE(result.keys[i].key == c.keys[i].key);
      }
      EXPECT_EQ(result.keys[i].at, c.keys[i].at);
    }
  }
}

struct ErrorCase {
  std::string script;
  const char* named;  // what the message must show of the bad token
};

const ErrorCase kErrorCases[] = {
    {"0,bogus", "'bogus'"},
    {"Enter", "'Enter'"},
    {"ctrl-x", "'ctrl-x'"},
    {"0,,1", "character 3"},
    {"0,1,", "character 5"},
    {",0", "character 1"},
    {",", "character 1"},
    {"@x", "'@x'"},
    {"@-1", "'@-1'"},
    {"@+1", "'@+1'"},
    {"@12a", "'@12a'"},
    {"@1 ", "'@1 '"},
    {"@18446744073709551616", "poll count too large: at most 18446744073709551615: '@18446744073709551616'"},
    {"@5,a,@3", "'@3'"},
    {" ", "' '"},
    {"0, 1", "' 1'"},
    {"0,a b", "'a b'"},
    {"\t", "'\\x09'"},
    {"\x7f", "'\\x7f'"},
    {"\xe9", "'\\xe9'"},
    // One character of a kind no key makes, shown as the user typed it; bytes
    // that are no UTF-8, or a C1 control or a direction override, escaped.
    {"0,\xc3\xa9", "not a key the keyboard can type: '\xc3\xa9'"},
    {"\xe2\x82\xac", "not a key the keyboard can type: '\xe2\x82\xac'"},
    {"\xef\xbc\x91", "not a key the keyboard can type: '\xef\xbc\x91'"},
    {"@\xef\xbc\x91", "not a poll count: '@\xef\xbc\x91'"},
    {"\xc3", "'\\xc3'"},
    {"\xc2\x85", "'\\xc2\\x85'"},
    {"\xe2\x80\xae", "'\\xe2\\x80\\xae'"},
    {"\xc0\xaf", "'\\xc0\\xaf'"},
    {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
    {"a,\nb", "'\\x0ab'"},
};

// A message quotes at most 80 bytes of a token, then "…": a huge key name
// gives a line that fits on a screen. The cut never splits a character.
TEST(KeyScript, ErrorsQuoteAtMostEightyBytesOfTheToken) {
  std::string accents, controls = "@", escaped = "@";
  for (int i = 0; i < 60; ++i) accents += "\xc3\xa9";
  for (int i = 0; i < 100; ++i) controls += '\x01';
  for (int i = 0; i < 79; ++i) escaped += "\\x01";
  // One byte ahead, so that the 40th character straddles the cut.
  std::string shifted(1, 'x'), shiftedShown(1, 'x');
  shifted += accents;
  shiftedShown += accents.substr(0, 78);
  const struct {
    const char* name;
    std::string token, shown;  // shown: what the quote holds before any "…"
    bool cut;
  } cases[] = {
      {"80 bytes, whole", std::string(80, 'x'), std::string(80, 'x'), false},
      {"81 bytes, cut", std::string(81, 'x'), std::string(80, 'x'), true},
      {"a megabyte, cut", std::string(1 << 20, 'x'), std::string(80, 'x'), true},
      {"cut between characters", accents, accents.substr(0, 80), true},
      {"a character across the cut left out", shifted, shiftedShown, true},
      {"bytes escaped, counted as given", controls, escaped, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string quoted(1, '\'');
    quoted += c.shown;
    if (c.cut) quoted += "\u2026";
    quoted += '\'';
    const std::string error = ParseKeyScript(c.token).error;
    ASSERT_NE(error.find(": '"), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.find(": '") + 2), quoted);
  }
}

TEST(KeyScript, ErrorsNameTheBadToken) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.script);
    const KeyScriptResult result = ParseKeyScript(c.script);
    EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
    // The message goes on one line of a terminal.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
  }
}

}  // namespace
