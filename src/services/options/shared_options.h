#pragma once
#include <span>

#include "services/options/command_line.h"

// The options that the run's shared services read, whichever front end
// runs it, into the parse's Options: the machine's settings
// (--clock, --eight-colour, --keys, --polls), the run's files (--keys-file,
// --save-keys, --screenshot, --record, --trace, --trace-every), its end
// (--until-settled, --stats), --help and --version.
std::span<const OptionRow> SharedOptionRows();
