#pragma once
#include <span>

#include "services/common/command_line.h"

// The headless front end's own options: --headless, which chooses it, and
// --record-every, listed after --record.
std::span<const OptionRow> HeadlessOptionRows();
