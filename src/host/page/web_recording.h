#pragma once
#include <cstdint>

#include "screen/compose.h"
#include "screen/machine.h"
#include "services/observe/run_observer.h"

// The page's recording (F9): the frames chosen by the same FrameChooser as
// the native hosts', handed to the page's encoder (web/recorder.js) through
// quolbrin_page_record_begin and quolbrin_page_record_frame. One at a time.

// Starts a recording played `speed` times as fast as the page ran.
void StartPageRecording(double speed);

// Ends the recording at `ms`, handing on its last frame; false when it held
// none or none was under way.
bool StopPageRecording(double ms);

// Starts a recording of the whole run whose frames are chosen by polls, as
// the headless machine chooses them (the query's record-every and
// record-from), so that the two recordings of one run are the same file;
// returns the observer's frames to set.
PollFrames StartPagePollRecording(double speed, std::uint64_t every, std::uint64_t from);

// Ends a recording by polls with the screen at the run's end, as the
// headless machine ends one.
void EndPagePollRecording(const MachineState& state);

// A recording by polls is under way.
bool PageRecordingByPolls();

// Offers the screen as the page presents it at `ms` of the page's clock;
// nothing while no recording is under way.
void OfferPageRecordingFrame(const MachineState& state, BlinkPhase blink, double ms);
