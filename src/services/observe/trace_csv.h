#pragma once

#include "services/observe/board_watch.h"
#include "services/observe/sink.h"

// The trace as CSV: comma-separated, a header record first, LF after every
// record as in every CSV the program writes, so that line tools (awk -F,)
// see the last field as it is. Every field is a whole number or the fate's
// name, so none is quoted.
struct TraceCsv {
  OutputSink sink;
  bool failed = false;  // a write failed: nothing more is written
};

// Writes the header record
// polls,low,high,live,colour1,...,colour6,changed,settled,fate and flushes.
// False once any write or flush has failed.
bool WriteTraceHeader(TraceCsv& csv);

// Writes one record, in a single write to the sink, and flushes it, so that
// a reader following the file sees whole rows. False once any write or flush
// has failed. Allocates nothing.
bool WriteTraceRow(TraceCsv& csv, const TraceRow& row);
