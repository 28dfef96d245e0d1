// Key storms: long random sequences of every key the machines can type,
// break and hold keys aside, into whole runs of the program. After every key
// that the program has read, the window must be what the keys made it, the
// legend must show exactly that window, and every cell centre must show a
// count 0 to 6 that agrees with the cell's state. Enter at the quit prompt
// ends a run; the storm then starts the next one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "app/texts.h"
#include "automaton/grid.h"
#include "board/geometry.h"
#include "screen/failure.h"
#include "screen/machine.h"
#include "support/user_model.h"

namespace {

// Every key that a host types into the keyboard buffer.
std::vector<KeyString> KnownKeys() {
  std::vector<KeyString> keys{kKeyUp,  kKeyDown,  kKeyLeft,           kKeyRight,
                              kKeyEsc, kKeyEnter, KeyString::Char(8), KeyString::Char(9)};
  for (int c = ' '; c <= '~'; ++c) keys.push_back(KeyString::Char(static_cast<std::uint8_t>(c)));
  for (int c = 0xA1; c <= 0xDF; ++c) keys.push_back(KeyString::Char(static_cast<std::uint8_t>(c)));
  return keys;
}

using support::Mode;
using Expected = support::UserModel;

struct StormCounts {
  std::uint64_t polls = 0, keys = 0, runs = 0, windowChanges = 0, prompts = 0;
  int windowsSeen[7][7] = {};
};

// Types one random key at a time, a random number of polls after the last
// one was read, and checks the screen as soon as the program has acted on it.
class StormMachine final : public Machine {
 public:
  StormMachine(std::mt19937_64& random, const std::vector<KeyString>& keys, std::uint64_t pollBudget,
               StormCounts& counts)
      : Machine(random() % 4 != 0), random_(random), keys_(keys), budget_(pollBudget), counts_(counts) {
    state.schedule.pollAttention = 1;  // every poll
    clock_ = TimeOfDay{static_cast<int>(random_() % 24), static_cast<int>(random_() % 60),
                       static_cast<int>(random_() % 60), static_cast<int>(random_() % 100)};
  }

  ProgramView view;  // the program that runs on the machine, handed over by the storm
  Expected expected;
  std::string failure;  // what broke, with the keys that led to it

  void keyboardPolled() override {
    if (waiting_) {
      // The last key typed was taken by the previous poll and acted on since.
      readLast();
      check();
      if (!failure.empty()) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
      ++counts_.windowsSeen[expected.low][expected.high];
    }
    if (counts_.polls + state.schedule.polls > budget_) {
      --state.schedule.polls;
      throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    }
    if (gap_ > 0) {
      --gap_;
      return;
    }
    TypeKey(state, pick());
    waiting_ = true;
    ++counts_.keys;
    gap_ = nextGap();
  }
  void service() override {}
  void waitForKey() override {
    failure = "the program held without a hold key";
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  TimeOfDay timeOfDay() override { return clock_; }

  // After the run: the key that ended it was read but never followed by a
  // poll.
  void finish() {
    if (waiting_) readLast();
  }

  std::string history() const {
    std::ostringstream out;
    const std::size_t from = typed_.size() > 20 ? typed_.size() - 20 : 0;
    out << "clock " << clock_.hour << ':' << clock_.minute << ':' << clock_.second << '.' << clock_.hundredths
        << (state.sixteenColour ? "" : ", eight colours") << "; the last keys read:";
    for (std::size_t i = from; i < typed_.size(); ++i) {
      out << ' ' << int(typed_[i].bytes[0]);
      if (typed_[i].length == 2) out << '/' << int(typed_[i].bytes[1]);
    }
    return out.str();
  }

 private:
  void readLast() {
    waiting_ = false;
    const Expected before = expected;
    expected.read(typed_.back());
    if (expected.low != before.low || expected.high != before.high) ++counts_.windowChanges;
    if (expected.mode == Mode::Prompt && before.mode != Mode::Prompt) ++counts_.prompts;
  }

  KeyString pick() {
    KeyString k;
    const auto roll = random_() % 100;
    if (roll < 60) {
      static constexpr KeyString kArrows[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
      k = kArrows[random_() % 4];
    } else if (roll < 68) {
      k = kKeyEsc;
    } else if (roll < 71) {
      k = kKeyEnter;
    } else {
      k = keys_[random_() % keys_.size()];
    }
    typed_.push_back(k);
    return k;
  }
  // Mostly a key right after the last, now and then a long while for the
  // board to change between two keys.
  std::uint64_t nextGap() {
    const auto roll = random_() % 100;
    if (roll < 70) return random_() % 4;
    if (roll < 97) return random_() % 200;
    return random_() % 5000;
  }

  std::uint8_t pixel(long x, long y) const {
    return state.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)];
  }

  void fail(const std::string& what) {
    if (failure.empty()) failure = what + " (" + history() + ")";
  }

  void check() {
    const Expected& e = expected;
    // What the observers read agrees with the user's model.
    const ProgramView& program = view;
    const ProgramPhase phase = e.mode == Mode::Title   ? ProgramPhase::Title
                               : e.mode == Mode::Board ? ProgramPhase::Board
                                                       : ProgramPhase::QuitPrompt;
    if (e.mode != Mode::Ended && program.phase() != phase)
      fail("phase " + std::to_string(static_cast<int>(program.phase())) + ", expected " +
           std::to_string(static_cast<int>(phase)));
    if (e.mode == Mode::Title || e.mode == Mode::Ended) return;
    if (program.ruleLow() != e.low || program.ruleHigh() != e.high)
      fail("the program's window [" + std::to_string(program.ruleLow()) + ", " + std::to_string(program.ruleHigh()) +
           "]");
    if (program.boardRadius() != e.radius)
      fail("radius " + std::to_string(program.boardRadius()) + ", expected " + std::to_string(e.radius));
    // The legend: solid discs, lit inside the window and dark outside it.
    for (int i = 1; i <= 6; ++i) {
      const int want = e.low <= i && i <= e.high ? i : 0;
      for (const auto& [dx, dy] : {std::pair{0, 0}, {5, 0}, {-5, 0}, {0, 5}, {0, -5}, {4, -4}, {-4, 4}}) {
        const int got = pixel(20 * i + 140 + dx, 385 + dy);
        if (got != want)
          fail("window [" + std::to_string(e.low) + ", " + std::to_string(e.high) + "]: legend disc " +
               std::to_string(i) + " shows colour " + std::to_string(got));
      }
    }
    // The board: a live cell shows the count it had when last drawn, 1 to 6;
    // a dead one is dark.
    const std::int16_t n = program.boardRadius();
    for (int x = 0; x <= 2 * n; ++x) {
      for (int y = 0; y <= 2 * n; ++y) {
        if (x + y < n || x + y > 3 * n) continue;
        const long px = std::lround(320.0 + 3.0 * double{program.cellHalfSide()} * (x - n));
        const long py = std::lround(200.0 + double{program.cellApothem()} * (x + 2 * y - 3 * n));
        const int colour = pixel(px, py);
        const bool live = program.cellGrid()(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 1;
        if (colour > 6 || (colour != 0) != live)
          fail("cell (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + (live ? "live" : "dead") +
               " and shows colour " + std::to_string(colour));
      }
    }
    // The quit prompt stands in the bottom row exactly while it waits.
    const TextCell& prompt = state.display.text[kTextRows - 1][54];
    const bool shown = prompt.half == 1 && prompt.code == (static_cast<unsigned char>(kQuitPrompt[0]) << 8 |
                                                           static_cast<unsigned char>(kQuitPrompt[1]));
    if (shown != (e.mode == Mode::Prompt)) fail(shown ? "the quit prompt after Esc left it" : "no quit prompt");
  }

  std::mt19937_64& random_;
  const std::vector<KeyString>& keys_;
  std::uint64_t budget_;
  StormCounts& counts_;
  TimeOfDay clock_;
  std::vector<KeyString> typed_;
  bool waiting_ = false;
  std::uint64_t gap_ = 0;
};

std::uint64_t SeedFromEnvironment(std::uint64_t fallback) {
  const char* seed = std::getenv("QUOLBRIN_STORM_SEED");
  return seed && *seed ? std::strtoull(seed, nullptr, 0) : fallback;
}

StormCounts Storm(std::uint64_t polls, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const std::vector<KeyString> keys = KnownKeys();
  StormCounts counts;
  while (counts.polls < polls) {
    StormMachine m(random, keys, polls, counts);
    ProgramEnd::Reason how = ProgramEnd::Reason::Break;
    Program program(m);
    m.view = ProgramView(program);
    EXPECT_EQ(RunProgram(program, &how), 0);
    m.finish();
    counts.polls += m.state.schedule.polls;
    ++counts.runs;
    EXPECT_EQ(m.failure, "") << "seed " << seed << ", run " << counts.runs;
    if (!m.failure.empty()) break;
    if (m.expected.mode == Mode::Ended) {
      EXPECT_EQ(how, ProgramEnd::Reason::Ended) << "Enter at the prompt; " << m.history();
    } else {
      EXPECT_EQ(how, ProgramEnd::Reason::PoweredOff) << "ended with no Enter at the prompt; " << m.history();
    }
    if (::testing::Test::HasFailure()) break;
  }
  int windows = 0;
  for (const auto& lows : counts.windowsSeen)
    for (const int seen : lows) windows += seen > 0;
  std::cout << "storm seed " << seed << ": " << counts.polls << " polls, " << counts.keys << " keys, "
            << counts.windowChanges << " window changes, " << windows << " of 21 windows, " << counts.prompts
            << " quit prompts, " << counts.runs << " runs\n";
  EXPECT_EQ(windows, 21) << "a storm this long reaches every window";
  return counts;
}

TEST(KeyStorm, EveryKeyReadLeavesTheWindowTheLegendAndTheBoardConsistent) {
  Storm(4'000'000, SeedFromEnvironment(20260101));
}

// Outside CI: QUOLBRIN_STORM_POLLS (default 10^8) polls of random keys.
TEST(KeyStorm, DISABLED_Long) {
  const char* polls = std::getenv("QUOLBRIN_STORM_POLLS");
  Storm(polls && *polls ? std::strtoull(polls, nullptr, 0) : 100'000'000, SeedFromEnvironment(77));
}

}  // namespace
