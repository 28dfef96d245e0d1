#pragma once
#include <cstdint>

#include "screen/compose.h"
#include "screen/machine.h"
#include "services/observe/run_observer.h"
#include "services/view/recording_view.h"

// The page's recordings: F9's, and the whole run's that the query's
// record-every asks for. Each has its own frames, chosen by the same
// FrameChooser as the native hosts', and its own file in the page's encoder
// (web/recorder.js), through quolbrin_page_record_begin and
// quolbrin_page_record_frame; neither starts or ends the other.

// Which recording: the number the encoder knows it by.
enum class PageRecording { Key = 0, Run = 1 };

// Starts F9's recording, played `speed` times as fast as the page ran, as
// `format` (the encoder is told at its first frame), showing `view`.
void StartPageRecording(double speed, RecordingFormat format, RecordingView view);

// Ends F9's recording at `ms`, handing on its last frame; false when it
// held none or none was under way.
bool StopPageRecording(double ms);

// Starts the recording of the whole run, its frames chosen by polls as the
// headless machine chooses them (the query's record-every and
// record-from), so that the two recordings of one run are the same file;
// returns the observer's frames to set.
PollFrames StartPagePollRecording(double speed, std::uint64_t every, std::uint64_t from, RecordingFormat format,
                                  RecordingView view);

// Ends the whole run's recording with the screen at the run's end, as the
// headless machine ends one.
void EndPagePollRecording(const MachineState& state);

// Offers F9's recording the screen as the page presents it at `ms` of the
// page's clock; nothing while it is not under way.
void OfferPageRecordingFrame(const MachineState& state, BlinkPhase blink, double ms);
