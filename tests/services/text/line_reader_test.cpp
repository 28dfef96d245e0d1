// The line reader under every reader of outside files: its line ends, its
// byte order mark and its two limits, in memory, from a file and from a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "services/text/line_reader.h"
#include "support/quolbrin.h"

namespace {

// A parameterised case by its name.
template <typename Info>
std::string CaseName(const Info& info) {
  return info.param.name;
}

constexpr LineLimits kSmall{32, 8, "32 bytes", "a test file"};

struct Lines {
  std::vector<std::string> lines;
  std::string error;
};

Lines ReadAll(LineReader& reader) {
  Lines got;
  std::string_view line;
  while (NextLine(reader, line)) {
    EXPECT_EQ(reader.number, got.lines.size() + 1);
    got.lines.emplace_back(line);
  }
  got.error = reader.error;
  return got;
}

std::vector<std::string> EmptyLinesThen(std::size_t count, const char* last) {
  std::vector<std::string> lines(count);
  lines.emplace_back(last);
  return lines;
}

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
  std::string error;  // empty: read to the end
};

const SplitCase kSplitCases[] = {
    {"Empty", "", {}, ""},
    {"OneEmptyLine", "\n", {""}, ""},
    {"LastLineWithoutEnd", "a\nb", {"a", "b"}, ""},
    {"CrLfAsLf", "a\r\nb\r\n", {"a", "b"}, ""},
    {"MixedEnds", "a\r\n\nb\n", {"a", "", "b"}, ""},
    {"OnlyTheCrBeforeTheEnd", "a\rb\r\r\n", {"a\rb\r"}, ""},
    {"BomSkipped",
     "\xEF\xBB\xBF"
     "a\n",
     {"a"},
     ""},
    {"BomAloneIsAnEmptyLine", "\xEF\xBB\xBF", {""}, ""},
    {"BomOnlyAtTheStart",
     "a\n\xEF\xBB\xBF"
     "b",
     {"a",
      "\xEF\xBB\xBF"
      "b"},
     ""},
    // The longest line is counted without its end and its byte order mark.
    {"LongestLine",
     "\xEF\xBB\xBF"
     "12345678\r\n12345678",
     {"12345678", "12345678"},
     ""},
    {"LineTooLong",
     "1234567\n123456789\n",
     {"1234567"},
     "line 2 is longer than 8 bytes, the most a line of a test file may hold"},
    {"LineTooLongWithoutEnd",
     "123456789",
     {},
     "line 1 is longer than 8 bytes, the most a line of a test file may hold"},
    {"CrTooMuch", "12345678\r\r\n", {}, "line 1 is longer than 8 bytes, the most a line of a test file may hold"},
    {"LargestFile", std::string(31, '\n') + "x", EmptyLinesThen(31, "x"), ""},
    {"FileTooLarge", std::string(33, '\n'), std::vector<std::string>(32),
     "larger than 32 bytes, the most a test file may hold"},
};

// Shown by its name when it fails.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class LineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplit, Alike) {
  const SplitCase& c = GetParam();
  LineReader memory;
  OpenTextLines(memory, c.text, kSmall);
  const Lines inMemory = ReadAll(memory);
  EXPECT_EQ(inMemory.lines, c.lines);
  EXPECT_EQ(inMemory.error, c.error);

  support::TempDir dir;
  const std::string path = dir.file("text");
  std::ofstream(path, std::ios::binary) << c.text;
  LineReader file;
  ASSERT_TRUE(OpenLines(file, path, kSmall)) << file.error;
  const Lines fromFile = ReadAll(file);
  CloseLines(file);
  EXPECT_EQ(fromFile.lines, inMemory.lines);
  EXPECT_EQ(fromFile.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineSplit, ::testing::ValuesIn(kSplitCases),
                         CaseName<testing::TestParamInfo<SplitCase>>);

// A pipe that gives a byte at a time: lines and the byte order mark span
// reads, and a writer that never stops is cut off at the limit.
TEST(LineReader, ReadsAPipeAByteAtATimeAndStopsAnEndlessOne) {
  // The writer learns that the reader has gone from a failed write.
  const sighandler_t pipeHandler = std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    const std::string text =
        "\xEF\xBB\xBF"
        "ab\r\ncd\n";  // 10 bytes
    for (const char c : text) {
      if (write(fds[1], &c, 1) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Then lines for ever, until the reader goes away.
    while (write(fds[1], "e\n", 2) == 2) {
    }
    close(fds[1]);
  });
  const int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  LineReader reader;
  const LineLimits limits{1000, 8, "1000 bytes", "a test file"};
  ASSERT_TRUE(OpenLines(reader, "-", limits));
  const Lines got = ReadAll(reader);
  CloseLines(reader);
  dup2(saved, 0);  // the pipe's last reader goes: the writer stops
  close(saved);
  writer.join();
  std::signal(SIGPIPE, pipeHandler);
  ASSERT_GE(got.lines.size(), 2u);
  EXPECT_EQ(got.lines[0], "ab");
  EXPECT_EQ(got.lines[1], "cd");
  EXPECT_EQ(got.lines.size(), 2u + (1000 - 10) / 2);
  EXPECT_EQ(got.error, "larger than 1000 bytes, the most a test file may hold");
}

TEST(LineReader, SaysWhyAFileCannotBeRead) {
  support::TempDir dir;
  LineReader reader;
  EXPECT_FALSE(OpenLines(reader, dir.file("missing"), kSmall));
  EXPECT_EQ(reader.error, "No such file or directory");
  ASSERT_TRUE(OpenLines(reader, dir.path.string(), kSmall));
  std::string_view line;
  EXPECT_FALSE(NextLine(reader, line));
  EXPECT_EQ(reader.error, "Is a directory");
  CloseLines(reader);
}

}  // namespace
