#pragma once
#include "app/main_flow.h"
#include "services/scripted/scripted_machine.h"

// What a front end is, all of it.
//
// It provides its machine: a final class over ScriptedMachine, made from the
// run's MachineSettings (RunSettings), that holds the host's share of the
// program's four calls and nothing of the script's:
//   - waitInHold(): the program holds until a key (CTRL+S). Return at once
//     when holdOver() or typeScriptKeyInHold(); else wait for the host's
//     next event.
//   - visited(): every kServiceInterval steps. Take in the host's events;
//     when the program has only waited for a key (onlyWaited()), wait for
//     the next one rather than spin.
//   - localTime(): the time of day, when no --clock is given.
//   - A host that paces or shows the run also has polled(), at the polls
//     its nextVisitPoll() asks for, and changeSpeed(), when a replay's fast
//     start is over.
// Its events reach the program only as typeKey, typeBreak, typePause and
// requestEnd, so that the record replays them at the same polls.
//
// It calls:
//   - run: RunProgram on a Program made on its machine, or RunToEnd
//     (services/run/run_end.h), which also completes the observing;
//   - observe: observer() for what the run's checks found, ProgramView for
//     the program, finishObserving() once the run is over;
//   - end: record() for the keys typed, and ReportRun for what the options
//     ask at the end.
//
// The script, the --polls limit, the observing, a replay's fast start and
// the signals are the shared machine's: a front end neither calls nor
// repeats them. A wait of its own ends at a signal when it sleeps on a
// descriptor handed to WakeOnSignal; the signal is typed as soon as the
// wait returns.
