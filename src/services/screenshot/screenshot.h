#pragma once
#include <string>

struct MachineState;

// The composed screen as a 640 x 400 RGB PNG in `png`; false when libpng
// fails.
bool EncodeScreenshot(const MachineState& state, std::string& png);

// Writes the composed screen as a 640 x 400 RGB PNG through AtomicOutput:
// whole or not at all, with the mode of a file it replaces.
// Returns false with a reason in `error` when it cannot be written.
bool WriteScreenshot(const MachineState& state, const std::string& path, std::string& error);
