// The whole program on the headless machine, typed at by the fuzzer. Every
// run must end through the end of the program, and unless a break or a hold
// cut it short, the legend must show exactly the window that the keys it
// read made, and every cell centre a colour that tells its state.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "app/texts.h"
#include "automaton/grid.h"
#include "board/geometry.h"
#include "check.h"
#include "script_text.h"
#include "services/keys/key_script.h"
#include "services/scripted/headless_machine.h"
#include "support/user_model.h"

namespace {

// Polls answered after the last key falls due: enough for the board to read
// every key still waiting (one a pass) and to run on a little after them.
constexpr std::uint64_t kSettlePolls = 200;

struct Plan {
  TimeOfDay clock;
  bool eightColour = false;
  std::string script;
  bool breaks = false;  // a break or hold key somewhere in the script
  // The run's cost follows its script: its last count, one poll for each
  // key, then kSettlePolls.
  std::uint64_t polls = kSettlePolls;
};

// Byte by byte: mostly the keys that the program acts on, some others, and
// waits of a few or up to 256 polls; the break and hold keys rarely. A run
// answers about a dozen polls a byte on average.
Plan PlanFrom(const std::uint8_t* data, std::size_t size) {
  Plan p;
  auto at = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
  p.clock = TimeOfDay{at(0) % 24, at(1) % 60, at(2) % 60, at(3) % 100};
  p.eightColour = at(4) & 1;
  std::uint64_t polls = 0;
  static constexpr const char* kOthers[] = {"1", "z", "~", "space", "comma", "@", "a", "5"};
  for (std::size_t i = 5; i < size; ++i) {
    const std::uint8_t b = data[i];
    const unsigned low = b & 15u, high = b >> 4;
    std::string key;
    if (b == 0xFE) {
      key = "stop";
      p.breaks = true;
    } else if (b == 0xFF) {
      key = "ctrl-s";
      p.breaks = true;
    } else if (low < 8) {
      static constexpr const char* kArrows[] = {"right", "left", "up", "down"};
      key = kArrows[low / 2];
    } else if (low < 10) {
      key = "esc";
    } else if (low == 10) {
      key = "enter";
    } else if (low == 11) {
      key = "0";
    } else if (low == 12) {
      key = kOthers[high % 8];
    } else if (low == 13) {
      polls += high + 1;
      key = "@" + std::to_string(polls);
    } else {
      polls += (high + 1) * 8u * (low - 13u);
      key = "@" + std::to_string(polls);
    }
    if (!p.script.empty()) p.script.push_back(',');
    p.script += key;
    ++p.polls;
  }
  p.polls += polls;
  return p;
}

using support::Mode;
using Expected = support::UserModel;

std::uint8_t Pixel(const MachineState& s, long x, long y) {
  return s.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)];
}

// Disc i shows colour i or 0 at its centre; nothing else ever.
void CheckLegendColours(const MachineState& s) {
  for (int i = 1; i <= 6; ++i) {
    const std::uint8_t c = Pixel(s, 20 * i + 140, 385);
    FUZZ_CHECK(c == 0 || c == i, "legend disc %d in colour %d", i, c);
  }
}

// The legend shows [low, high]: solid discs, lit inside, dark outside.
void CheckLegend(const MachineState& s, int low, int high) {
  for (int i = 1; i <= 6; ++i) {
    const int want = low <= i && i <= high ? i : 0;
    const int cx = 20 * i + 140;
    for (const auto& [dx, dy] : {std::pair{0, 0}, {5, 0}, {-5, 0}, {0, 5}, {0, -5}, {3, 3}, {-3, -3}})
      FUZZ_CHECK(Pixel(s, cx + dx, 385 + dy) == want, "window [%d, %d]: disc %d shows %d at (%d, %d)", low, high, i,
                 Pixel(s, cx + dx, 385 + dy), cx + dx, 385 + dy);
  }
}

// A cell drawn live carries its count, 1 to 6; one drawn dead is dark.
void CheckBoard(const MachineState& s, const Program& program) {
  const std::int16_t n = program.boardRadius;
  for (int x = 0; x <= 2 * n; ++x) {
    for (int y = 0; y <= 2 * n; ++y) {
      if (x + y < n || x + y > 3 * n) continue;
      const long px = std::lround(320.0 + 3.0 * double{program.cellHalfSide} * (x - n));
      const long py = std::lround(200.0 + double{program.cellApothem} * (x + 2 * y - 3 * n));
      const std::uint8_t c = Pixel(s, px, py);
      const bool live = program.cellGrid(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 1;
      FUZZ_CHECK(c <= 6 && (c != 0) == live, "cell (%d, %d) %s, colour %d at (%ld, %ld)", x, y, live ? "live" : "dead",
                 c, px, py);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Plan plan = PlanFrom(data, size);
  KeyScriptResult script = ParseKeyScript(plan.script);
  FUZZ_CHECK(script.error.empty(), "'%s': %s", plan.script.c_str(), script.error.c_str());

  const std::uint64_t limit = plan.polls;
  // One machine for all runs, powered on afresh for each: a new one would
  // take fresh memory for its pages every run.
  static HeadlessMachine m{MachineSettings{}};
  m.restart(MachineSettings{!plan.eightColour, plan.clock, script.keys, limit});
  const auto unset = static_cast<ProgramEnd::Reason>(-1);
  ProgramEnd::Reason how = unset;
  // The program outlives the run, to be checked after it.
  static Program program{m};
  const int status = RunObserved(m, program, &how);
  const MachineState& s = m.state;
  FUZZ_CHECK(status == 0 && how != unset, "the run did not end through the end of the program");
  // Powering off is the machine's doing; every end of the program's own
  // restores the console.
  if (how != ProgramEnd::Reason::PoweredOff)
    FUZZ_CHECK(!s.display.graphicsShown && s.display.functionKeyRowShown && s.display.cursorShown,
               "the console was not restored");
  FUZZ_CHECK(s.schedule.polls <= limit, "%llu polls answered of %llu",
             static_cast<unsigned long long>(s.schedule.polls), static_cast<unsigned long long>(limit));
  CheckLegendColours(s);
  if (plan.breaks) {
    // A break or a hold may cut a drawing short anywhere.
    return 0;
  }
  FUZZ_CHECK(how != ProgramEnd::Reason::Break, "a break with no break key");

  // The keys typed by the end are those due before the last poll; those
  // still waiting were never read.
  std::size_t typed = 0;
  for (const ScriptKey& k : script.keys) typed += s.schedule.polls > 0 && k.at <= s.schedule.polls - 1;
  FUZZ_CHECK(s.input.keys.count <= typed, "%zu keys waiting of %zu typed", s.input.keys.count, typed);
  Expected e;
  for (std::size_t i = 0; i < typed - s.input.keys.count; ++i)
    FUZZ_CHECK(e.read(script.keys[i].key), "a key read after Enter ended the run");

  if (e.mode == Mode::Ended) {
    FUZZ_CHECK(how == ProgramEnd::Reason::Ended, "Enter at the prompt, yet the run ended otherwise");
  } else {
    FUZZ_CHECK(how == ProgramEnd::Reason::PoweredOff, "ended with no Enter at the prompt (a failure?)");
    FUZZ_CHECK(s.schedule.polls == limit, "powered off after %llu polls of %llu",
               static_cast<unsigned long long>(s.schedule.polls), static_cast<unsigned long long>(limit));
  }
  if (e.mode == Mode::Title) {
    FUZZ_CHECK(program.boardRadius == 0, "a board before the title was left");
    CheckLegend(s, 7, 0);
    return 0;
  }
  FUZZ_CHECK(program.boardRadius == e.radius, "radius %d after the title key, expected %d", program.boardRadius,
             e.radius);
  CheckLegend(s, e.low, e.high);
  CheckBoard(s, program);
  // The prompt stands in the bottom row while it waits and when Enter ends
  // the run; once left, it is erased.
  const TextCell& prompt = s.display.text[kTextRows - 1][54];
  const bool shown =
      prompt.code == (static_cast<unsigned char>(kQuitPrompt[0]) << 8 | static_cast<unsigned char>(kQuitPrompt[1]));
  FUZZ_CHECK(shown == (e.mode == Mode::Prompt || e.mode == Mode::Ended), "prompt %s in mode %d",
             shown ? "shown" : "not shown", static_cast<int>(e.mode));
  return 0;
}
