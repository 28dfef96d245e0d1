#pragma once
// The temporary names that exist beside an output's target, for the signals
// that end the process: a file written where there is no unnamed file
// (O_TMPFILE) has one for as long as it is written, and one that replaces
// another has one for the instant between its link and its rename.

// Notes `name` as one that a fatal signal removes. The string must stay as
// it is until ForgetTemporaryName. Up to 32 names at once; one more is not
// noted (it is left behind should a signal come, as without the handlers).
void NoteTemporaryName(const char* name);

// The name is no longer this process's to remove: renamed into place, or
// removed already.
void ForgetTemporaryName(const char* name);

// For every signal that ends a process and is at its default action now,
// but SIGINT, SIGTERM and SIGHUP: a handler that removes the names this
// process has noted, then ends the process by that signal as the default
// action would. A signal ignored or handled already (nohup, a sanitizer) is
// left as it is. The three are left for a run and a sweep, which end in
// order on them and remove their files themselves.
void RemoveTemporariesOnFatalSignals();

// The same for SIGINT, SIGTERM and SIGHUP, where nothing ends in order on
// them (the study's --plot-from).
void RemoveTemporariesOnStopSignals();
