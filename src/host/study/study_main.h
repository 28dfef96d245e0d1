#pragma once
#include <string>
#include <vector>

// `quolbrin study ARGUMENTS...`: the sweep, or its picture from a CSV; the
// exit status (0, 1 for a failed write or a run that died, 2 for bad
// options, 128 + the signal that stopped it).
int StudyMain(const std::vector<std::string>& arguments);
