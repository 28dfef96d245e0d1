#pragma once
#include <string>

#include "services/view/recording_view.h"

struct MachineState;

// The composed screen's crop, 400 rows high, as an RGB PNG in `png`; false
// when libpng fails.
bool EncodeScreenshot(const MachineState& state, std::string& png, ScreenCrop crop = ScreenCrop::Whole);

// Writes the composed screen's crop as an RGB PNG through AtomicOutput:
// whole or not at all, with the mode of a file it replaces.
// Returns false with a reason in `error` when it cannot be written.
bool WriteScreenshot(const MachineState& state, const std::string& path, std::string& error,
                     ScreenCrop crop = ScreenCrop::Whole);
