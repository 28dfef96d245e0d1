// Reading a --clock-list: a clock a line, either line end, a byte order
// mark, and its limits.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/study/clock_list.h"
#include "services/keys/key_record.h"

namespace {

// A parameterised case by its name.
template <typename Info>
std::string CaseName(const Info& info) {
  // GoogleTest puts this name into the test's own, so the names in a table must be unique and hold
  // just letters, digits and underscores.
  return info.param.name;
}

// An empty error marks a text that must read, and then clocks is compared too. For a refused text
// clocks stays empty and goes unchecked.
struct ClockListCase {
  const char* name;
  std::string text;
  std::vector<std::string> clocks;  // ClockText of each, when it reads
  std::string error;
};

// The mark is a literal of its own because a hex escape takes in all the hex digits after it:
// joined to 00:00:00, \xBF would run on as \xBF00. LineTooLong has 65 spaces, one over the limit
// of 64.
const ClockListCase kClockListCases[] = {
    {"Lf", "12:34:56.78\n03:00:00\n", {"12:34:56.78", "03:00:00.00"}, ""},
    {"CrLf", "12:34:56.78\r\n03:00:00\r\n", {"12:34:56.78", "03:00:00.00"}, ""},
    {"LastLineWithoutEnd", "23:59:59.99", {"23:59:59.99"}, ""},
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "00:00:00\r\n",
     {"00:00:00.00"},
     ""},
    {"ByteOrderMarkLater",
     "00:00:00\n\xEF\xBB\xBF"
     "00:00:01\n",
     {},
     "line 2 is not HH:MM:SS[.cc]: '\\xef\\xbb\\xbf00:00:01'"},
    {"Empty", "", {}, "holds no clock"},
    {"BadLine", "12:00:00\n25:00:00\n", {}, "line 2 is not HH:MM:SS[.cc]: '25:00:00'"},
    {"BlankLine", "12:00:00\n\n12:00:01\n", {}, "line 2 is not HH:MM:SS[.cc]: ''"},
    {"ShownReadably", "12:00:00\x1b[2J\n", {}, "line 1 is not HH:MM:SS[.cc]: '12:00:00\\x1b[2J'"},
    {"LineTooLong",
     "12:00:00\n" + std::string(65, ' ') + "\n",
     {},
     "line 2 is longer than 64 bytes, the most a line of a clock list may hold"},
};

// Shown by its name when it fails.
void PrintTo(const ClockListCase& c, std::ostream* os) { *os << c.name; }

class ClockListReads : public ::testing::TestWithParam<ClockListCase> {};

TEST_P(ClockListReads, ClocksOrWhyNot) {
  const ClockListCase& c = GetParam();
  std::vector<TimeOfDay> clocks;
  std::string error;
  const bool read = ParseClockList(c.text, clocks, error);
  // A text that reads must also leave the message empty.
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(read, c.error.empty());
  if (!read) return;
  std::vector<std::string> got;
  // Compared as text, so a clock read without hundredths shows them: 03:00:00 becomes 03:00:00.00.
  for (const TimeOfDay& t : clocks) got.push_back(ClockText(t));
  EXPECT_EQ(got, c.clocks);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockListReads, ::testing::ValuesIn(kClockListCases),
                         CaseName<testing::TestParamInfo<ClockListCase>>);

// As many clocks as --clocks takes, and not one more.
TEST(ClockList, AtMostAMillionClocks) {
  std::string text;
  for (int i = 0; i < 1'000'000; ++i) text += "00:00:00\n";
  std::vector<TimeOfDay> clocks;
  std::string error;
  EXPECT_TRUE(ParseClockList(text, clocks, error)) << error;
  EXPECT_EQ(clocks.size(), 1'000'000u);
  text += "00:00:01\n";
  // Emptied so that the million clocks of the first parse cannot be taken for part of the second,
  // whose text holds 1000001 lines.
  clocks.clear();
  EXPECT_FALSE(ParseClockList(text, clocks, error));
  EXPECT_EQ(error, "more than 1000000 clocks, the most a study takes");
}

}  // namespace
