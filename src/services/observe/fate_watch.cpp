#include "services/observe/fate_watch.h"

#include <algorithm>
#include <cstring>

#include "automaton/pass.h"
#include "services/text/grouped_number.h"

namespace {

// Sum of floor((a i + b) / m) for i from 0 to n - 1, for a, b >= 0: the
// Euclid-like reduction, O(log m) steps.
std::uint64_t FloorSum(std::uint64_t n, std::uint64_t m, std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  for (;;) {
    if (a >= m) {
      sum += n * (n - 1) / 2 * (a / m);
      a %= m;
    }
    if (b >= m) {
      sum += n * (b / m);
      b %= m;
    }
    const std::uint64_t top = a * n + b;
    if (top < m) return sum;
    n = top / m;
    b = top % m;
    std::swap(m, a);
  }
}

// The first state whose pick is at least v: picks grow with the state.
std::uint32_t FirstStateOfPick(int v, float span) {
  std::uint32_t low = 0, high = 1u << 24;
  while (low < high) {
    const std::uint32_t mid = (low + high) / 2;
    if (PickOf(mid, span) >= v) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

// A pass that starts at state s draws s1 = NextRandomState(s) for x and
// NextRandomState(s1) for y; as s runs through the states of one parity, s1 runs
// through those of the other. The states of one x are an interval of s1,
// those of the ys that put (x, y) on the board an interval of s2, and s2 is
// affine in s1: so the passes of each x are counted by floor sums, without
// going through the 2^23 passes (CountCyclePollsOneByOne does, for the tests).
std::uint64_t CountCyclePolls(int radius, std::uint32_t parity) {
  const float span = PickSpan(static_cast<std::int16_t>(radius));
  const int n = radius;
  std::vector<std::uint64_t> first(static_cast<std::size_t>(2 * n + 2));
  for (int v = 0; v <= 2 * n + 1; ++v) first[static_cast<std::size_t>(v)] = FirstStateOfPick(v, span);
  const std::uint64_t m = 1u << 24, a = 0xFD43FDu, c = 0xC39EC3u, q = (parity & 1u) ^ 1u;
  std::uint64_t polls = 0;
  for (int x = 0; x <= 2 * n; ++x) {
    const int yLow = std::max(0, n - x), yHigh = std::min(2 * n, 3 * n - x);
    if (yLow > yHigh) continue;
    // s1 = 2k + q for k from k0 to k1 - 1.
    const std::uint64_t from = first[static_cast<std::size_t>(x)], to = first[static_cast<std::size_t>(x + 1)];
    const std::uint64_t k0 = (from + 1 - q) / 2, k1 = (to + 1 - q) / 2;
    if (k1 <= k0) continue;
    const std::uint64_t count = k1 - k0;
    // s2 = (2a k + a q + c) mod m, counted within [L, R).
    const std::uint64_t step = 2 * a % m, base = (2 * a % m * (k0 % m) + a * q + c) % m;
    const std::uint64_t low = first[static_cast<std::size_t>(yLow)], high = first[static_cast<std::size_t>(yHigh + 1)];
    polls += FloorSum(count, m, step, base + m - low) - FloorSum(count, m, step, base + m - high);
  }
  return polls;
}

// The colour each board cell shows, by its grid element.
void GatherShown(const BoardWatch& watch, const MachineState& state, std::vector<std::uint8_t>& shown) {
  const std::uint8_t* plane = state.shownPlane();
  for (const BoardColumn& column : watch.columns)
    for (std::int32_t k = 0; k < column.length; ++k)
      shown[static_cast<std::size_t>(column.gridStart + k)] =
          plane[watch.pixelIndex[static_cast<std::size_t>(column.firstCell + k)]];
}

int LiveCells(const BoardWatch& watch, const ProgramView& program) {
  const std::int16_t* cells = program.cellGrid().cells.data();
  int live = 0;
  for (const BoardColumn& column : watch.columns)
    for (std::int32_t k = 0; k < column.length; ++k) live += cells[column.gridStart + k];
  return live;
}

// No key is waiting to be read nor holding the program, and the board runs.
bool Quiet(const ProgramView& program, const MachineState& state) {
  return program.loaded() && program.phase() == ProgramPhase::Board && state.input.keys.empty() &&
         !state.input.holdPending && !state.input.breakPending;
}

void Save(FateWatch& f, const BoardWatch& watch, const ProgramView& program, const MachineState& state,
          std::uint64_t polls) {
  f.savedGrid = program.cellGrid().cells;  // same size every time: no allocation after the first
  f.savedShown.resize(f.savedGrid.size());
  GatherShown(watch, state, f.savedShown);
  f.savedAt = polls;
  f.savedRandom = program.randomState();
  f.savedWindow = RuleWindow{program.ruleLow(), program.ruleHigh()};
}

void Start(FateWatch& f, const BoardWatch& watch, const ProgramView& program, const MachineState& state,
           std::uint64_t polls) {
  f.typedAt = state.keysTyped;
  f.cyclePolls = RandomCyclePolls(program.boardRadius(), program.randomState() & 1u);
  f.shownNow.assign(program.cellGrid().cells.size(), 0);
  f.savedShown.assign(program.cellGrid().cells.size(), 0);
  Save(f, watch, program, state, polls);
  f.power = 1;
  f.sinceSaved = 0;
  f.watching = true;
  f.nextBoundary = polls + f.cyclePolls;
}

void Stop(FateWatch& f) {
  f.watching = false;
  f.nextBoundary = UINT64_MAX;
}

// Replays `polls` polls from the saved state: the cells that change on the
// way.
int Flickering(const FateWatch& f, int radius, std::uint64_t polls) {
  std::vector<std::int16_t> grid = f.savedGrid;
  std::vector<std::uint8_t> shown = f.savedShown, flickered(f.savedGrid.size(), 0);
  ReplayState r{grid.data(),       shown.data(),       static_cast<std::int16_t>(radius),
                f.savedWindow.low, f.savedWindow.high, f.savedRandom};
  const float span = PickSpan(r.radius);
  for (std::uint64_t made = 0; made < polls;) {
    const ReplayPick pick = ReplayPass(r, span);
    if (pick.at < 0) continue;
    ++made;
    if (pick.changed) flickered[static_cast<std::size_t>(pick.at)] = 1;
  }
  return static_cast<int>(std::count(flickered.begin(), flickered.end(), std::uint8_t{1}));
}

}  // namespace

FateFound KnownFate(const FateWatch& f) {
  FateFound found = f.found;
  if (found.fate != Fate::Cycling) return found;
  if (f.flickering < 0) f.flickering = Flickering(f, f.radius, found.period);
  found.flickering = f.flickering;
  return found;
}

std::uint64_t CountCyclePollsOneByOne(int radius, std::uint32_t parity) {
  const float span = PickSpan(static_cast<std::int16_t>(radius));
  std::uint64_t polls = 0;
  for (std::uint32_t s = parity & 1u; s < (1u << 24); s += 2) {
    const std::uint32_t s1 = NextRandomState(s);
    polls += OnBoard(radius, PickOf(s1, span), PickOf(NextRandomState(s1), span));
  }
  return polls;
}

const char* FateName(Fate fate) {
  switch (fate) {
    case Fate::Died: return "died";
    case Fate::Settled: return "settled";
    case Fate::Cycling: return "cycling";
    case Fate::Open: break;
  }
  return "open";
}

std::string FateStats(const FateFound& found) {
  std::string text = std::string(" fate=") + FateName(found.fate) + " fate_at=";
  if (found.fate == Fate::Open) return text + "none";
  text += std::to_string(found.at);
  if (found.fate == Fate::Cycling)
    text += " period=" + std::to_string(found.period) + " flickering=" + std::to_string(found.flickering);
  return text;
}

std::string FateText(const FateFound& found) {
  if (found.fate != Fate::Cycling) return FateName(found.fate);
  return "cycling: repeats every " + GroupedNumber(found.period) + " polls, " +
         GroupedNumber(static_cast<std::uint64_t>(found.flickering)) +
         (found.flickering == 1 ? " cell flickers" : " cells flicker");
}

std::uint64_t RandomCyclePolls(int radius, std::uint32_t parity) { return CountCyclePolls(radius, parity); }

void FateAtCheck(FateWatch& f, const BoardWatch& watch, const ProgramView& program, const MachineState& state,
                 std::uint64_t polls, bool settled) {
  if (state.keysTyped != f.typedAt) {
    // A key came since the watch began: what was found no longer holds.
    f.found = FateFound{};
    Stop(f);
  }
  if (settled) {
    if (f.found.fate != Fate::Died && f.found.fate != Fate::Settled) {
      f.found = FateFound{LiveCells(watch, program) == 0 ? Fate::Died : Fate::Settled, polls, 0, 0};
      f.typedAt = state.keysTyped;
      Stop(f);
    }
    return;
  }
  if (f.found.fate == Fate::Died || f.found.fate == Fate::Settled) f.found = FateFound{};
  if (!f.watching && f.found.fate == Fate::Open && Quiet(program, state)) Start(f, watch, program, state, polls);
}

void FateAtBoundary(FateWatch& f, const BoardWatch& watch, const ProgramView& program, const MachineState& state,
                    std::uint64_t polls) {
  // A boundary missed by a poll would compare states of different phases.
  if (state.keysTyped != f.typedAt || !Quiet(program, state) || polls != f.nextBoundary) {
    f.found = FateFound{};
    Stop(f);
    if (Quiet(program, state)) Start(f, watch, program, state, polls);
    return;
  }
  ++f.sinceSaved;
  GatherShown(watch, state, f.shownNow);
  const bool same = program.randomState() == f.savedRandom && program.ruleLow() == f.savedWindow.low &&
                    program.ruleHigh() == f.savedWindow.high && program.cellGrid().cells == f.savedGrid &&
                    f.shownNow == f.savedShown;
  if (same) {
    f.found = FateFound{Fate::Cycling, f.savedAt, f.sinceSaved * f.cyclePolls, 0};
    f.flickering = -1;
    f.radius = program.boardRadius();
    Stop(f);
    return;
  }
  if (f.sinceSaved == f.power) {
    Save(f, watch, program, state, polls);
    f.power *= 2;
    f.sinceSaved = 0;
  }
  f.nextBoundary = polls + f.cyclePolls;
}
