#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "services/observe/sink.h"
#include "services/output/atomic_output.h"
#include "services/record/gif_recorder.h"

// A file that a run writes, a recording, a trace, a screenshot or its keys:
// through AtomicOutput, so that it appears whole when complete and never
// half written; or standard output for "-".
struct StreamedFile {
  const char* what = "file";  // as its errors name it: "trace", "recording"
  std::string path;           // as given
  AtomicOutput out;
  bool toStdout = false;
  int stdoutFd = 1;
  bool failed = false;  // a write failed: the file is given up
  std::string error;    // why, once failed
  // Set when standard output's reader has gone away (EPIPE), for a run
  // that ends then: nobody is left to follow it. Null: the run goes on.
  bool* readerGone = nullptr;
};

// Begins `path` ("-": standard output). False with a reason in `error` when
// the file cannot be created.
bool OpenStreamedFile(StreamedFile& f, const std::string& path, std::string& error);

// The file as messages name it (FileNamed): "the trace 'run.csv'", "the
// trace to standard output".
std::string StreamedFileName(const StreamedFile& f);

// Where the program's own lines for standard output go ("*Break*", the
// names of the window's F12, F5 and F9 files): standard error once a file
// is written to standard output, which they would spoil.
std::FILE* ProgramLines();

// A sink over the file; its flush makes what was written visible to
// readers. The first failed write gives the file up, keeps its reason and
// reports it on stderr; the run goes on, unless standard output lost its
// reader and readerGone is set.
OutputSink StreamedSink(StreamedFile& f);

// Commits the file into place; a file that failed is removed instead.
// False with the reason in `error` when the file is not complete.
bool CloseStreamedFile(StreamedFile& f, std::string& error);

// An animated GIF streamed into a file. On the first failure it reports
// the error on stderr once, removes the file and stops recording; the run
// goes on.
struct GifFile {
  StreamedFile file;
  GifRecording rec;
  bool stopped = false;  // failed, or finished
};

// Creates the file and prepares the recording; nothing when it cannot be
// created, with the reason in `error`.
std::unique_ptr<GifFile> StartGifFile(const std::string& path, std::string& error,
                                      ChoiceSettings settings = ProgramRecording());

// Offers the screen at `ms` (RecordGifFrame). False once the recording has
// failed (reported then).
bool OfferGifFrame(GifFile& g, const MachineState& state, BlinkPhase blink, std::uint64_t ms);

// Ends the recording at `endMs` and commits the file. False when the file
// is not complete (a failure reported during the run, or now).
bool FinishGifFile(GifFile& g, std::uint64_t endMs);
