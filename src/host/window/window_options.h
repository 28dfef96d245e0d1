#pragma once
#include <span>

#include "services/common/command_line.h"

// The window's own options, --speed, --fast-until, --scale, --aspect and
// --fullscreen; the page takes the first three too. None is the headless
// machine's.
std::span<const OptionRow> WindowOptionRows();
