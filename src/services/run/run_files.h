#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "screen/machine.h"
#include "services/observe/trace_csv.h"
#include "services/options/command_line.h"
#include "services/record/streamed_file.h"
#include "services/scripted/scripted_machine.h"

// The files that a run of the headless or the window front end writes, every
// one created before the run starts.
struct RunFiles {
  std::unique_ptr<GifFile> recording;  // headless --record; the window takes it over
  std::uint64_t recordEvery = 0;
  StreamedFile trace;
  TraceCsv csv;
  bool tracing = false;
  StreamedFile screenshot, keys;  // written at the end of the run
  bool shooting = false, saving = false;
  bool readerGone = false;  // a headless run's streamed output lost its reader
};

// How the options ask a recording's frames to be played (--record-speed,
// --record-quiet), as the program records them.
ChoiceSettings RecordingChoice(const Options& o);

// A headless run's recording by polls: a frame every `every` polls, the
// first at poll `from` (--record-every, --record-from).
struct PollRecording {
  std::uint64_t every = 40;
  std::uint64_t from = 0;
};

// Creates the files that the options name, so that one that cannot be made
// fails before the run instead of after it, and attaches the trace and, for
// a headless run (`headless` given), the recording's frames to `settings`;
// false, having said why in one line, when one cannot be created.
bool OpenRunFiles(const Options& o, RunFiles& files, MachineSettings& settings, std::optional<PollRecording> headless);

// Completes the trace and the headless recording at the end of the run;
// false when either is not complete (said on stderr).
bool CloseRunFiles(RunFiles& files, const MachineState& state);
