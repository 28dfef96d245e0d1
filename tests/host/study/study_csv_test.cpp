// Reading a study CSV back for --plot-from: the header, line ends, and every
// value a study cannot have written, each refused with its line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/study/study_csv.h"
#include "services/keys/key_record.h"
#include "services/observe/fate.h"

namespace {

// A parameterised case by its name.
template <typename Info>
std::string CaseName(const Info& info) {
  // These names too must be unique within their table and made of letters, digits and underscores,
  // or GoogleTest refuses them when it registers the tests.
  return info.param.name;
}

// Objects of one file are initialised in the order they are defined, so these three must stay
// above kCsvCases, whose texts are joined from them at start-up.
const std::string kHeader = StudyCsvHeader();  // with its "\n"
// Without the "\n" a case can end the header its own way: with "\r\n", or with nothing at all.
const std::string kHeaderLine = kHeader.substr(0, kHeader.size() - 1);
const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct CsvCase {
  const char* name;
  // The limits in a row hang on its other fields. Radius 18 caps its counts of cells at 1027 and
  // radius 30 at 2791. A period may be at most polls - fate_at: in PeriodPastTheEnd 5000 - 4000
  // leaves 1000, so 1001 is refused, while the first row of Fates sits right on the limit,
  // 12586982 - 6293991 = 6292991. A new row needs all its other fields to agree, or it may be
  // refused for another reason than the one meant.
  std::string text;
  std::string error;  // empty: read, with `rows` rows
  std::size_t rows = 0;
};

// run,radius,low,high,clock,keys,settled,settled_at,polls,live,colour1..colour6,fate,fate_at,period,flickering,cells,sweeps,polls_max
const CsvCase kCsvCases[] = {
    {"HeaderOnly", kHeader, "", 0},
    {"HeaderOnlyCrLf", kHeaderLine + "\r\n", "", 0},
    {"HeaderWithoutLineEnd", kHeaderLine, "", 0},
    {"Empty", "", "line 1: not the header of a study"},
    {"NotAStudy", "a,b,c\n1,2,3\n", "line 1: not the header of a study"},
    {"ByteOrderMark",
     kByteOrderMark + kHeader +
         "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,10000\n",
     "", 1},
    // The CR of every line end goes, the last field's too.
    {"RowsCrLf",
     kHeaderLine + "\r\n0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,10000\r\n" +
         "1,30,6,6,00:00:00.00,\"0,down,right,right,right,right,right\",0,,9000,0,0,0,0,0,0,0,open,,,,2791,,10000\r\n",
     "", 2},
    {"NarrowAndWideWindows",
     kHeader + "0,18,1,1,12:00:00.00,\"1,down\",0,,100,1,1,0,0,0,0,0,open,,,,1027,,10000\n" +
         "1,18,1,6,12:00:00.00,\"1,up,up,up,up\",1,3000,3000,1027,0,0,0,27,0,1000,settled,3000,,,1027,2.92,10000\n" +
         "2,30,6,6,12:00:00.00,\"\",1,1,1,2791,2791,0,0,0,0,0,settled,1,,,2791,0.00,10000\n",
     "", 3},
    {"ColumnsMissing", kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0\n",
     "line 2: not a row of a study: 15 fields, not 23"},
    {"QuoteWithoutItsEnd", kHeader + "0,18,1,2,12:00:00.00,\"1,1,5000,5000,10,1,2,3,4,0,0\n",
     "line 2: a quoted field without its end"},
    // A quote opens quoting only at a field's start; inside one it is a
    // character of the field.
    {"QuoteInsideAField",
     kHeader + "0,1\"8,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,10000\n",
     "line 2: radius is not 18 or 30: '1\"8'"},
    // A long field is quoted as every message quotes a token: cut.
    {"LongFieldCut",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0," + std::string(200, 'f') +
         ",5000,,,1027,4.87,10000\n",
     "line 2: fate is not open, died, settled or cycling: '" + std::string(80, 'f') + "\u2026'"},
    {"Radius20", kHeader + "0,20,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,10000\n",
     "line 2: radius is not 18 or 30: '20'"},
    {"LowAboveHigh", kHeader + "0,18,3,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,10000\n",
     "line 2: no such window, 1 <= low <= high <= 6: low '3', high '2'"},
    {"LowZero", kHeader + "0,18,0,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,10000\n",
     "line 2: no such window, 1 <= low <= high <= 6: low '0', high '2'"},
    {"HighSeven", kHeader + "0,18,1,7,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,10000\n",
     "line 2: no such window, 1 <= low <= high <= 6: low '1', high '7'"},
    {"NoClock", kHeader + "0,18,1,2,24:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,10000\n",
     "line 2: clock is not HH:MM:SS[.cc]: '24:00:00.00'"},
    {"SettledTwo", kHeader + "0,18,1,2,12:00:00.00,\"1\",2,5000,5000,10,1,2,3,4,0,0,open,,,,1027,,10000\n",
     "line 2: settled is not 0 or 1: '2'"},
    {"NegativePolls", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,-5,10,1,2,3,4,0,0,open,,,,1027,,10000\n",
     "line 2: polls is not a whole number: '-5'"},
    // A median settled at 0 polls once made the plot's scale loop for ever.
    {"SettledAtZero", kHeader + "0,18,1,2,12:00:00.00,\"1\",1,0,5000,10,1,2,3,4,0,0,settled,0,,,1027,0.00,10000\n",
     "line 2: settled_at is not a count of polls from 1 to the run's 5000: '0'"},
    {"SettledAfterTheEnd",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",1,6000,5000,10,1,2,3,4,0,0,settled,6000,,,1027,5.84,10000\n",
     "line 2: settled_at is not a count of polls from 1 to the run's 5000: '6000'"},
    {"SettledAtMissing", kHeader + "0,18,1,2,12:00:00.00,\"1\",1,,5000,10,1,2,3,4,0,0,settled,,,,1027,,10000\n",
     "line 2: settled_at is not a count of polls from 1 to the run's 5000: ''"},
    {"SettledAtUnsettled", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,5000,5000,10,1,2,3,4,0,0,open,,,,1027,,10000\n",
     "line 2: settled_at given for a run that did not settle: '5000'"},
    {"NegativeLive", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,-1,0,0,0,0,0,0,open,,,,1027,,10000\n",
     "line 2: live is not a count of the board's 1027 cells: '-1'"},
    {"MoreLiveThanSmallBoardCells",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,1028,1028,0,0,0,0,0,open,,,,1027,,10000\n",
     "line 2: live is not a count of the board's 1027 cells: '1028'"},
    {"MoreLiveThanLargeBoardCells",
     kHeader + "0,30,1,2,12:00:00.00,\"0\",0,,5000,2792,2792,0,0,0,0,0,open,,,,2791,,10000\n",
     "line 2: live is not a count of the board's 2791 cells: '2792'"},
    {"NegativeColour", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,11,0,0,-1,0,0,open,,,,1027,,10000\n",
     "line 2: colour4 is not a count of the board's 1027 cells: '-1'"},
    {"ColoursAboveLive", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,1,open,,,,1027,,10000\n",
     "line 2: colour1 to colour6 add up to 11, not to live 10"},
    {"ColoursBelowLive", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,0,0,0,open,,,,1027,,10000\n",
     "line 2: colour1 to colour6 add up to 6, not to live 10"},
    // 5000 / 1027 = 4.868...; 1 / 2791 rounds to 0.00; 5135 / 1027 is 5 exactly.
    {"SweepsRoundedHalfUp",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.87,5000\n" +
         "1,30,1,2,12:00:00.00,\"0\",1,1,1,0,0,0,0,0,0,0,settled,1,,,2791,0.00,1\n" +
         "2,18,1,2,12:00:00.00,\"1\",1,5135,6000,0,0,0,0,0,0,0,settled,5135,,,1027,5.00,6000\n",
     "", 3},
    {"CellsOfTheOtherBoard", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,0,0,0,0,0,0,0,open,,,,2791,,5000\n",
     "line 2: cells is not the board's 1027: '2791'"},
    {"SweepsNotSettledAtOverCells",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.86,5000\n",
     "line 2: sweeps is not settled_at / cells, 4.87: '4.86'"},
    {"SweepsUnrounded",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,,,1027,4.868,5000\n",
     "line 2: sweeps is not settled_at / cells, 4.87: '4.868'"},
    {"SweepsOfAnUnsettledRun", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,open,,,,1027,4.87,5000\n",
     "line 2: sweeps given for a run that did not settle: '4.87'"},
    {"PollsMaxBelowPolls", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,open,,,,1027,,4999\n",
     "line 2: polls_max is not a count of polls from the run's 5000: '4999'"},
    {"PollsMaxMissing", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,open,,,,1027,,\n",
     "line 2: polls_max is not a count of polls from the run's 5000: ''"},
    {"RunTwice",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,0,0,0,0,0,0,0,open,,,,1027,,10000\n" +
         "3,18,1,3,12:00:00.00,\"1,up\",0,,5000,0,0,0,0,0,0,0,open,,,,1027,,10000\n" +
         "5,18,1,4,12:00:00.00,\"1,up,up\",0,,5000,0,0,0,0,0,0,0,open,,,,1027,,10000\n" +
         "3,18,1,5,12:00:00.00,\"1,up,up,up\",0,,5000,0,0,0,0,0,0,0,open,,,,1027,,10000\n",
     "line 5: run 3 again, first on line 3"},
    {"LineAfterAnError", kHeader + "0,18,1,2\n" + std::string(5000, 'x'),
     "line 2: not a row of a study: 4 fields, not 23"},
    // The fate fits the rest of the row.
    {"Fates",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,12586982,40,30,10,0,0,0,0,cycling,6293991,6292991,10,1027,,100000000\n" +
         "1,18,2,2,12:00:00.00,\"1,right\",1,3000,3000,0,0,0,0,0,0,0,died,3000,,,1027,2.92,10000\n" +
         "2,18,1,1,12:00:00.00,\"1,down\",0,,100000000,40,40,0,0,0,0,0,open,,,,1027,,100000000\n",
     "", 3},
    {"FateUnknown", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,frozen,,,,1027,,10000\n",
     "line 2: fate is not open, died, settled or cycling: 'frozen'"},
    {"OpenButSettled", kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,open,,,,1027,4.87,10000\n",
     "line 2: fate open for a run whose settled is 1"},
    {"CyclingButSettled",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,cycling,1000,2000,3,1027,4.87,10000\n",
     "line 2: fate cycling for a run whose settled is 1"},
    {"FateAtForOpen", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,open,4000,,,1027,,10000\n",
     "line 2: fate_at given for an open run: '4000'"},
    {"FateAtAfterTheEnd", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,cycling,6000,1,0,1027,,10000\n",
     "line 2: fate_at is not a count of polls from 1 to the run's 5000: '6000'"},
    {"FateAtNotSettledAt",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,4000,,,1027,4.87,10000\n",
     "line 2: fate_at is not settled_at: '4000'"},
    {"DiedAlive", kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,died,5000,,,1027,4.87,10000\n",
     "line 2: died with 10 live cells"},
    {"PeriodForSettled",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",1,5000,5000,10,1,2,3,4,0,0,settled,5000,7,,1027,4.87,10000\n",
     "line 2: period or flickering given for a run that is not cycling"},
    {"PeriodPastTheEnd",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,cycling,4000,1001,1,1027,,10000\n",
     "line 2: period is not a count of polls from 1 to polls - fate_at: '1001'"},
    {"PeriodMissing", kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,cycling,4000,,1,1027,,10000\n",
     "line 2: period is not a count of polls from 1 to polls - fate_at: ''"},
    {"FlickeringPastTheBoard",
     kHeader + "0,18,1,2,12:00:00.00,\"1\",0,,5000,10,1,2,3,4,0,0,cycling,4000,1000,1028,1027,,10000\n",
     "line 2: flickering is not a count of the board's 1027 cells: '1028'"},
    {"RowTooLong", kHeader + "0,18,1,2,12:00:00.00,\"" + std::string(5000, 'x') + "\",0,,1,0,0,0,0,0,0,0,open,,,\n",
     "line 2 is longer than 4096 bytes, the most a line of a study CSV may hold"},
};

// Shown by its name when it fails.
void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

// The instantiation below names its suite Rows/StudyCsv. The plain TEST(StudyCsv, ...) further
// down therefore lands in a separate suite, and the two do not clash although GoogleTest wants one
// fixture class for all the tests of a suite.
class StudyCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(StudyCsv, ReadsOrRefuses) {
  const CsvCase& c = GetParam();
  std::vector<StudyRow> rows;
  std::string error;
  const bool read = ParseStudyCsv(c.text, rows, error);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(read, c.error.empty());
  // After a refusal the test asks nothing of rows, so what a failed parse leaves in them is not
  // pinned down here.
  if (read) {
    EXPECT_EQ(rows.size(), c.rows);
  }
}

// Each entry of the table becomes a test of its own, such as
// Rows/StudyCsv.ReadsOrRefuses/Radius20, which --gtest_filter can run alone.
INSTANTIATE_TEST_SUITE_P(Rows, StudyCsv, ::testing::ValuesIn(kCsvCases), CaseName<testing::TestParamInfo<CsvCase>>);

// What a row says is what the plot gets, the last field before a CRLF too.
TEST(StudyCsv, ARowReadsBackAsWritten) {
  // The run and its outcome must keep the same rules as the table's rows, since the row goes back
  // through ParseStudyCsv: window 2 to 5 lies within 1 to 6, and radius 30 gives a board of 2791
  // cells, enough for 1200 live ones.
  StudyRun run;
  run.index = 41;
  run.radius = 30;
  run.window = {2, 5};
  // Hours, minutes, seconds and hundredths, read back below as 20:04:45.19.
  run.clock = TimeOfDay{20, 4, 45, 19};
  StudyOutcome outcome;
  // A settled run needs a settled_at from 1 to polls and a fate_at equal to it; 61000 in all three
  // meets the upper limit exactly.
  outcome.settled = 1;
  outcome.settledAt = 61000;
  outcome.polls = 61000;
  outcome.live = 1200;
  outcome.fate = static_cast<std::uint8_t>(Fate::Settled);
  outcome.fateAt = 61000;
  // The six must add up to live or the row is refused: 100 + 200 + 300 + 400 + 100 + 100 = 1200.
  const std::int32_t colours[6] = {100, 200, 300, 400, 100, 100};
  for (int k = 0; k < 6; ++k) outcome.colours[k] = colours[k];
  // The last argument becomes polls_max, which may not be below polls; 10000000 is well above
  // 61000.
  std::string row = StudyCsvRow(run, outcome, 10'000'000);
  // The row ends with "\n"; overwriting that with "\r" and adding a new "\n" turns the end into a
  // CRLF. polls_max then stands right before the "\r", so the parse fails if that byte is left on
  // the number.
  row.back() = '\r';
  row += '\n';
  std::vector<StudyRow> rows;
  std::string error;
  ASSERT_TRUE(ParseStudyCsv(kHeader + row, rows, error)) << error;
  // An assertion, not an expectation: with no row, rows[0] below would read past the end of the
  // vector.
  ASSERT_EQ(rows.size(), 1u);
  const StudyRow& r = rows[0];
  EXPECT_EQ(r.run.index, 41u);
  // The outcome carries the run's number as well. It was not set on the outcome written above, so
  // the parser takes it from the run column.
  EXPECT_EQ(r.outcome.run, 41u);
  EXPECT_EQ(r.run.radius, 30);
  EXPECT_EQ(r.run.window, (StudyWindow{2, 5}));
  EXPECT_EQ(ClockText(r.run.clock), "20:04:45.19");
  EXPECT_EQ(r.outcome.settled, 1);
  EXPECT_EQ(r.outcome.settledAt, 61000u);
  EXPECT_EQ(r.outcome.polls, 61000u);
  EXPECT_EQ(r.outcome.live, 1200);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.outcome.colours[k], colours[k]) << k;
  EXPECT_EQ(r.outcome.fate, static_cast<std::uint8_t>(Fate::Settled));
  EXPECT_EQ(r.outcome.fateAt, 61000u);

  // The same outcome becomes a cycling run. settled and settledAt go back to 0 together, because
  // settled_at must be blank for a run that did not settle; StudyCsvRow writes the 0 as an empty
  // field, or the parse below would refuse it. live and the colours stay and still add up.
  outcome.settled = 0;
  outcome.settledAt = 0;
  outcome.polls = 12586982;
  outcome.fate = static_cast<std::uint8_t>(Fate::Cycling);
  outcome.fateAt = 6293991;
  // Right on the limit of polls - fateAt, 12586982 - 6293991 = 6292991; one more would be refused.
  outcome.period = 6292991;
  outcome.flickering = 10;
  // polls has grown to 12586982, past the 10000000 given for the first row, so polls_max has to be
  // raised with it.
  row = StudyCsvRow(run, outcome, 20000000);
  // From the fate to the end of the row: fate_at, period, flickering, then the 2791 cells, an
  // empty sweeps because the run did not settle, and polls_max. Should ",cycling" be absent, find
  // gives npos and substr throws, which fails the test.
  EXPECT_EQ(row.substr(row.find(",cycling")), ",cycling,6293991,6292991,10,2791,,20000000\n");
  // Emptied so that the single row expected below is from this parse alone.
  rows.clear();
  ASSERT_TRUE(ParseStudyCsv(kHeader + row, rows, error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].outcome.fate, static_cast<std::uint8_t>(Fate::Cycling));
  EXPECT_EQ(rows[0].outcome.fateAt, 6293991u);
  EXPECT_EQ(rows[0].outcome.period, 6292991u);
  EXPECT_EQ(rows[0].outcome.flickering, 10);
}

}  // namespace
