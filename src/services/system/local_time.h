#pragma once
#include "screen/machine.h"

// The computer's local time of day, to the hundredth.
TimeOfDay LocalTimeOfDay();
