#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "services/keys/key_file.h"
#include "support/quolbrin.h"

namespace {

// Scripts compared as the --keys script that means the same keys.
void ExpectSameKeys(const KeyScriptResult& got, const char* script) {
  const KeyScriptResult want = ParseKeyScript(script);
  ASSERT_EQ(want.error, "") << script;
  ASSERT_EQ(got.keys.size(), want.keys.size());
  for (std::size_t i = 0; i < want.keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got.keys[i].kind, want.keys[i].kind);
    EXPECT_TRUE(got.keys[i].key == want.keys[i].key);
    EXPECT_EQ(got.keys[i].at, want.keys[i].at);
  }
}

struct FileCase {
  const char* text;
  const char* same;  // the --keys script of the same keys
};

const FileCase kFileCases[] = {
    {"", ""},
    {"0,@100,esc", "0,@100,esc"},
    {"0\n@100\nesc\n", "0,@100,esc"},
    {"0,\n@100,\nesc,\n", "0,@100,esc"},
    {"# the large board\n0 # at once\n\n  \t\n@100 , esc # to the prompt", "0,@100,esc"},
    {"0\r\n@100,esc\r\n", "0,@100,esc"},
    // As some editors save a file: a byte order mark, then CRLF.
    {"\xEF\xBB\xBF"
     "0\r\n@100,esc\r\n",
     "0,@100,esc"},
    {"\xEF\xBB\xBF"
     "clock 12:34:56.78\r\n0",
     "0"},
    {"hash,comma,space#,x", "hash,comma,space"},
    // The comment starts at the first '#'; what follows is all comment.
    {"0 # the large board # and a hash\n1", "0,1"},
    {"\t0 ,\t1\t", "0,1"},
    // The count carries over the line end, as over a comma.
    {"@5\na\nb\n@7,c", "@5,a,b,@7,c"},
};

TEST(KeyFile, ParsesLinesCommentsAndBlanks) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.text);
    const KeyScriptResult got = ParseKeyFile(c.text);
    EXPECT_EQ(got.error, "");
    ExpectSameKeys(got, c.same);
  }
}

struct FileErrorCase {
  const char* text;
  const char* error;
};

const FileErrorCase kFileErrorCases[] = {
    {"0\nbogus", "line 2, column 1: unknown key name: 'bogus'"},
    {"0,\n  a,  @x", "line 2, column 7: not a poll count: '@x'"},
    {"@5\n@3", "line 2, column 1: poll count goes back: '@3'"},
    {"0,,1", "line 1, column 3: empty key"},
    {", 1", "line 1, column 1: empty key"},
    {"a,,", "line 1, column 3: empty key"},
    {"a b", "line 1, column 1: unknown key name: 'a b'"},
    // The character shown as typed.
    {"\xc3\xa9,a", "line 1, column 1: not a key the keyboard can type: '\xc3\xa9'"},
    {"a,\xc3\xa9\xc3\xa9", "line 1, column 3: unknown key name: '\xc3\xa9\xc3\xa9'"},
    {"a,b,\xe2\x82\xac", "line 1, column 5: not a key the keyboard can type: '\xe2\x82\xac'"},
    {"a\n\n\n@99999999999999999999",
     "line 4, column 1: poll count too large: at most 18446744073709551615: '@99999999999999999999'"},
    {"a,\x01", "line 1, column 3: not a printable key: '\\x01'"},
    {"a\rb", "line 1, column 1: unknown key name: 'a\\x0db'"},
};

TEST(KeyFile, ErrorsGiveTheLineAndColumn) {
  for (const FileErrorCase& c : kFileErrorCases) {
    SCOPED_TRACE(c.text);
    const KeyScriptResult got = ParseKeyFile(c.text);
    EXPECT_EQ(got.error, c.error);
    EXPECT_TRUE(got.keys.empty());
  }
}

struct EightColourCase {
  const char* text;
  const char* error;  // "" when it reads
  bool eightColour;
};

// The line is the word alone, blanks and a comment around it; anything
// else on it makes it a key, and an error forgets a line that came before.
const EightColourCase kEightColourCases[] = {
    {"eight-colour\n0", "", true},
    {"0\n\t eight-colour  # no 16 colours\n", "", true},
    {"0", "", false},
    {"eight-colours", "line 1, column 1: unknown key name: 'eight-colours'", false},
    {"0\neight-colour 1", "line 2, column 1: unknown key name: 'eight-colour 1'", false},
    {"0, eight-colour", "line 1, column 4: unknown key name: 'eight-colour'", false},
    {"eight-colour\nbogus", "line 2, column 1: unknown key name: 'bogus'", false},
};

TEST(KeyFile, AnEightColourLineIsTheWordAlone) {
  for (const EightColourCase& c : kEightColourCases) {
    SCOPED_TRACE(c.text);
    const KeyScriptResult got = ParseKeyFile(c.text);
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.eightColour, c.eightColour);
  }
}

TEST(KeyFile, ReadsAFileWholeOrSaysWhyNot) {
  support::TempDir dir;
  const std::string path = dir.file("keys");
  {
    std::ofstream out(path, std::ios::binary);
    // Larger than the buffer it is read through, and than any argument.
    for (int i = 0; i < 100000; ++i) out << "up, down # " << i << "\n";
    out << "@7,esc";
  }
  const KeyScriptResult got = ReadKeyFile(path);
  ASSERT_EQ(got.error, "");
  ASSERT_EQ(got.keys.size(), 200001u);
  EXPECT_TRUE(got.keys[199999].key == kKeyDown);
  EXPECT_TRUE(got.keys.back().key == kKeyEsc);
  EXPECT_EQ(got.keys.back().at, 7u);

  EXPECT_EQ(ReadKeyFile(dir.file("missing")).error, "No such file or directory");
  EXPECT_EQ(ReadKeyFile(dir.path.string()).error, "Is a directory");
}

}  // namespace
