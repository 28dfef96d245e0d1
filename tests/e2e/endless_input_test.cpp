// Endless and huge input to every reader of outside files: each stops at its
// documented limit with one line that names it, exit 2, holding a line or
// what it keeps and no more, under a ceiling on its memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "robustness/instrumented.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

struct EndlessCase {
  const char* name;
  const char* command;  // for sh -c; Q is the program, D a fresh folder
  const char* ceiling;  // ulimit -v, in KiB
  const char* message;  // what the one line says
};

// The ceilings leave room for the program's own libraries, which take
// about 200 MB of address space before it reads anything (FFmpeg's codecs
// for the video recordings are most of it).
const EndlessCase kEndlessCases[] = {
    // A line that never ends is cut off at the longest line: the readers
    // hold that line only.
    {"KeyFileOfZeros", "$Q --headless --keys-file /dev/zero", "300000",
     "quolbrin: --keys-file '/dev/zero': line 1 is longer than 1048576 bytes, the most a line of a key file may hold"},
    {"PlotFromZeros", "$Q study --plot-from /dev/zero --plot $D/p.png", "300000",
     "quolbrin study: --plot-from '/dev/zero': line 1 is longer than 4096 bytes, the most a line of a study CSV may "
     "hold"},
    {"ClockListOfZeros", "$Q study --clock-list /dev/zero --out $D/s.csv", "300000",
     "quolbrin study: --clock-list '/dev/zero': line 1 is longer than 64 bytes, the most a line of a clock list may "
     "hold"},
    // Good lines for ever stop at the file's limit, or the clocks' count,
    // holding what was kept: 32 million keys of 16 bytes, 5.4 million rows.
    {"EndlessKeys", "yes | $Q --headless --keys-file -", "1500000",
     "quolbrin: --keys-file '-': larger than 64 MiB, the most a key file may hold"},
    {"EndlessRows",
     "{ $Q study --windows 1-2 --clocks 1 --polls-max 1 --quiet | head -n 1;"
     " yes '0,18,1,2,12:00:00.00,\"1\",0,,1,1,1,0,0,0,0,0,open,,,,1027,,10000'; } | $Q study --plot-from - --plot "
     "$D/p.png",
     "2000000", "quolbrin study: --plot-from '-': larger than 256 MiB, the most a study CSV may hold"},
    {"EndlessClocks", "yes 12:00:00 | $Q study --clock-list - --out $D/s.csv", "300000",
     "quolbrin study: --clock-list '-': more than 1000000 clocks, the most a study takes"},
};

// Shown by its name when it fails.
void PrintTo(const EndlessCase& c, std::ostream* os) { *os << c.name; }

class EndlessInput : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessInput, StopsAtItsLimitInOneLine) {
  // The sanitizer's shadow memory needs more address space than any ceiling.
  if (robustness::kUnderAddressSanitizer) GTEST_SKIP() << "a memory ceiling under AddressSanitizer";
  const EndlessCase& c = GetParam();
  support::TempDir dir;
  const std::string script =
      std::string("ulimit -v ") + c.ceiling + "; Q=" + QUOLBRIN_BINARY + "; D=" + dir.path.string() + "; " + c.command;
  const support::Finished r = support::RunTool({"/bin/sh", "-c", script}, support::kRunTimeout);
  ASSERT_TRUE(r.exited) << support::Describe(r);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;  // and the pointer to --help
  EXPECT_TRUE(dir.entries().empty());
}

std::string CaseName(const testing::TestParamInfo<EndlessCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Readers, EndlessInput, ::testing::ValuesIn(kEndlessCases), CaseName);

}  // namespace
