/*
 * Checks the CSV trace writer against a sink that keeps everything in memory: the exact bytes of
 * the header and rows, the flush after a row, and the lasting refusal once a write has failed. The
 * sink carries the Recorder's address as its user pointer, so the Recorder has to outlive the
 * TraceCsv built on it.
 */
#include "services/observe/trace_csv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Keeps what was written, and notes which writes were followed by a flush.
struct Recorder {
  std::string text;
  std::string flushedText;  // the text as it was at the last flush
  int writes = 0;
  // How many writes succeed before Write starts to refuse. With 2, the header and one row pass and
  // the third write fails, neither stored nor counted.
  std::size_t failAfterWrites = SIZE_MAX;
  static bool Write(void* user, const void* data, std::size_t size) {
    auto& r = *static_cast<Recorder*>(user);
    if (static_cast<std::size_t>(r.writes) >= r.failAfterWrites) return false;
    ++r.writes;
    r.text.append(static_cast<const char*>(data), size);
    return true;
  }
  static bool Flush(void* user) {
    auto& r = *static_cast<Recorder*>(user);
    r.flushedText = r.text;
    return true;
  }
  OutputSink sink() { return OutputSink{Write, Flush, this}; }
};

TEST(TraceCsv, HeaderAndRowsAreWholeLfRecordsEachFlushed) {
  Recorder r;
  TraceCsv csv{r.sink()};
  ASSERT_TRUE(WriteTraceHeader(csv));
  TraceRow row;
  row.polls = 18446744073709551615u;  // the widest count fits
  row.window = {1, 2};
  row.live = 2791;
  for (int k = 0; k < 6; ++k) row.colour[k] = 100 * (k + 1);
  row.changed = 7;
  row.settled = true;
  row.fate = Fate::Cycling;  // the longest name fits beside the widest counts
  ASSERT_TRUE(WriteTraceRow(csv, row));
  EXPECT_EQ(r.flushedText, r.text) << "flushed after the row";
  // Back to the defaults, so the second record also shows an untouched row: zero counts, settled 0
  // and fate open.
  row = TraceRow{};
  row.polls = 1000;
  row.window = {3, 6};
  ASSERT_TRUE(WriteTraceRow(csv, row));
  EXPECT_EQ(r.text,
            "polls,low,high,live,colour1,colour2,colour3,colour4,colour5,colour6,changed,settled,fate\n"
            "18446744073709551615,1,2,2791,100,200,300,400,500,600,7,1,cycling\n"
            "1000,3,6,0,0,0,0,0,0,0,0,0,open\n");
  EXPECT_EQ(r.writes, 3) << "one write per record, so no reader sees half a row";
  EXPECT_EQ(r.flushedText, r.text);
}

TEST(TraceCsv, AFailedWriteIsReportedAndStopsTheTrace) {
  Recorder r;
  r.failAfterWrites = 2;
  TraceCsv csv{r.sink()};
  TraceRow row;
  EXPECT_TRUE(WriteTraceHeader(csv));
  EXPECT_TRUE(WriteTraceRow(csv, row));
  EXPECT_FALSE(WriteTraceRow(csv, row));
  EXPECT_TRUE(csv.failed);
  // The sink would accept writes again from here, so the refusal below comes from the trace's own
  // state; `writes` staying at 2 shows that the sink was not asked.
  r.failAfterWrites = SIZE_MAX;
  EXPECT_FALSE(WriteTraceRow(csv, row)) << "a trace with a hole in it stays failed";
  EXPECT_EQ(r.writes, 2);
}

}  // namespace
