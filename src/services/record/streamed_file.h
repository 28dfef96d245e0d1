#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "services/observe/sink.h"
#include "services/output/atomic_output.h"
#include "services/record/gif_recorder.h"
#include "services/record/picture_recording.h"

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

// A recording in a file: an animated GIF streamed into it, or a WebP, MP4
// or WebM written whole at the end. On the first failure it reports the
// error on stderr once, removes the file and stops recording; the run goes
// on.
struct RecordingFile {
  StreamedFile file;
  RecordingFormat format = RecordingFormat::Gif;
  GifRecording gif;
  std::unique_ptr<PictureRecording> picture;  // the other formats'
  bool stopped = false;                       // failed, or finished
  bool full = false;                          // the format's limit was reached and said
};

// Creates the file and prepares the recording in `format` (a name's
// extension says it: FormatOfName); nothing when it cannot be created, with
// the reason in `error`. A view's scale of 0 is the format's default.
std::unique_ptr<RecordingFile> StartRecordingFile(const std::string& path, RecordingFormat format, std::string& error,
                                                  ChoiceSettings settings = ProgramRecording());

// Offers the screen at `ms`. False once the recording has failed (reported
// then); past the format's limit (said once) it takes nothing more, and
// the file keeps the frames so far for the end.
bool OfferRecordingFrame(RecordingFile& r, const MachineState& state, BlinkPhase blink, std::uint64_t ms);

// Ends the recording at `endMs` and commits the file. False when the file
// is not complete (a failure reported during the run, or now).
bool FinishRecordingFile(RecordingFile& r, std::uint64_t endMs);
