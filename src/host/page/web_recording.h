#pragma once
#include <cstdint>

#include "screen/compose.h"
#include "screen/machine.h"

// The page's recording (F9): the frames chosen by the same FrameChooser as
// the native hosts', handed to the page's encoder (web/recorder.js) through
// quolbrin_page_record_begin and quolbrin_page_record_frame. One at a time.

// Starts a recording played `speed` times as fast as the page ran.
void StartPageRecording(double speed);

// Ends the recording at `ms`, handing on its last frame; false when it held
// none or none was under way.
bool StopPageRecording(double ms);

// Offers the screen as the page presents it at `ms` of the page's clock;
// nothing while no recording is under way.
void OfferPageRecordingFrame(const MachineState& state, BlinkPhase blink, double ms);
