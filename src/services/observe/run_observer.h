#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/program.h"
#include "screen/machine.h"
#include "services/observe/board_watch.h"
#include "services/observe/fate_watch.h"
#include "services/observe/trace_csv.h"

// Without a trace the settled check runs at the multiples of this many polls.
inline constexpr std::uint64_t kSettleCheckEvery = 1000;

// A headless recording's frames: frame(user, state, polls) takes the screen
// as it is after `polls` polls; false once the recording has failed. After
// the first frame, the first poll that changes the screen before the next
// multiple is a frame too: a title left at once is then not held for a
// whole interval, which the recording's opening rule could not tell.
struct PollFrames {
  bool (*frame)(void* user, const MachineState& state, std::uint64_t polls) = nullptr;
  void* user = nullptr;
  std::uint64_t every = 0;  // a frame at each multiple of this; 0: none
  std::uint64_t from = 0;   // none before this poll
};

// What a machine watches of its run besides the screen it shows.
struct ObserveSettings {
  bool checks = false;                           // run the settled check (and the trace) at all
  std::uint64_t checkEvery = kSettleCheckEvery;  // --trace-every, or 1000
  bool untilSettled = false;                     // power off at the first settled check
  bool untilFate = false;                        // power off once the fate is died, settled or cycling
  TraceCsv* trace = nullptr;                     // a row at every check and at the end
  PollFrames frames;
  // Powers off at the next look once this is true: a streamed output whose
  // reader went away, for a run that only exists to be followed.
  const bool* endNow = nullptr;
};

// The observing of one run: the settings and what the checks found.
struct RunObserver {
  ObserveSettings settings;
  BoardWatch watch;
  bool settled = false;  // as the last check found the board
  // Once a check finds the board settled it stays so, and every row is the
  // last one, until a key comes: only the arrows move the window, and with
  // it unchanged no pick changes the grid or the screen. The keys typed
  // (MachineState::keysTyped) and the row at that check.
  std::uint64_t settledTyped = 0;
  TraceRow settledRow;
  std::optional<std::uint64_t> settledAt;  // the first check that found it settled
  FateWatch fate;                          // the fate, known at the checks and the random-cycle boundaries
  std::uint64_t lastCheck = UINT64_MAX;    // the polls of the last check (and row)
  std::uint64_t lastFrame = UINT64_MAX;    // the polls of the last frame taken
  bool framesFailed = false;
  bool watchingOpening = false;      // for the first change after the first frame
  std::uint64_t openingChanges = 0;  // MachineState::changes at the first frame
};

// The poll count at which ObservePoll is next due once `polls` polls have
// been made: one past the next multiple of checkEvery or frames.every that
// is at least `polls`, or past the fate's next random-cycle boundary, or the
// next poll once endNow is true. UINT64_MAX when nothing is observed.
std::uint64_t NextObservePoll(const RunObserver& o, std::uint64_t polls);

// Observes the board after P polls, called at the poll after them
// (state.schedule.polls == P + 1) before any key due then is typed, so that
// it sees the board that a --polls P run ends with. At a multiple of
// frames.every it takes the frame for P; at a multiple of checkEvery above 0,
// while the board runs (the program's phase Board), the settled check and
// the trace row for P; at the fate's boundary, its comparison. True when
// the machine is to power off now, as --until-settled asks once the board is
// settled, --until-fate once the fate is known, or endNow once it is true:
// the poll is then not answered, and the run ends after P polls.
// Allocates nothing after the
// first check.
bool ObservePoll(RunObserver& o, const MachineState& state, const ProgramView& program);

// The run has ended after state.schedule.polls polls, whatever ended it: the
// last frame and the last trace row, unless they were taken at these polls
// already. At a multiple of checkEvery, while the board runs, that is the
// settled check of these polls, as ObservePoll would have made it at the
// next poll. No row before the update loop has started.
void FinishObserving(RunObserver& o, const MachineState& state, const ProgramView& program);

// The program's rule window.
RuleWindow RuleWindowOf(const ProgramView& program);

// The board as a person watching is told of it a few times a second: "[1, 2],
// 1,234,567 polls, 300 live", and the fate when it is cycling or died
// ("cycling: repeats every 6,292,023 polls, 10 cells flicker"); a settled
// board is the hosts' own note. Empty until the update loop has started.
std::string BoardStatus(const RunObserver& o, const ProgramView& program, std::uint64_t polls);
