#pragma once
#include <string>

struct MachineState;

// Writes the composed screen as a 640 x 400 RGB PNG. The file appears whole
// or not at all: it is written beside the target and renamed over it.
// Returns false with a reason in `error` when it cannot be written.
bool WriteScreenshot(const MachineState& state, const std::string& path, std::string& error);
