#pragma once
// A second, plain account of what a run of the program does to the cell grid,
// the cells' colours and the rule window, poll by poll, written apart from
// the program. It knows the title key, the arrows, Esc and Enter; the break
// and pause keys are not part of it.
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "screen/machine.h"
#include "services/keys/key_script.h"

namespace harness {

struct ReferenceRun {
  int n = 0;  // the board's radius
  int side = 0;
  std::vector<std::int16_t> alive;   // element (x, y) at (x + 1) * side + (y + 1)
  std::vector<std::uint8_t> colour;  // the colour each cell was last drawn in
  int low = 1, high = 2;
  std::uint64_t processed = 0;  // passes that reached the key poll
  bool promptOpen = false;      // powered off while the quit prompt waited
  bool quit = false;            // Enter at the prompt

  std::int16_t at(int x, int y) const { return alive[static_cast<std::size_t>((x + 1) * side + (y + 1))]; }
  std::int16_t& at(int x, int y) { return alive[static_cast<std::size_t>((x + 1) * side + (y + 1))]; }
  std::uint8_t colourAt(int x, int y) const { return colour[static_cast<std::size_t>((x + 1) * side + (y + 1))]; }
  bool onBoard(int x, int y) const {
    return x >= 0 && y >= 0 && x <= 2 * n && y <= 2 * n && x + y >= n && x + y <= 3 * n;
  }
  long live() const {
    long count = 0;
    for (const std::int16_t v : alive) count += v;
    return count;
  }
};

namespace reference_detail {

struct Keyboard {
  const std::vector<ScriptKey>& script;
  std::uint64_t limit;
  std::size_t next = 0;
  std::uint64_t polls = 0;
  std::deque<KeyString> waiting;

  // False when the machine powers off instead of answering.
  bool Poll(KeyString& key) {
    ++polls;
    if (polls > limit) return false;
    while (next < script.size() && script[next].at < polls) waiting.push_back(script[next++].key);
    key = KeyString{};
    if (!waiting.empty()) {
      key = waiting.front();
      waiting.pop_front();
    }
    return true;
  }
};

inline bool Same(const KeyString& a, const KeyString& b) {
  return a.length == b.length && std::memcmp(a.bytes, b.bytes, a.length) == 0;
}

}  // namespace reference_detail

inline ReferenceRun ReferenceProgram(const std::vector<ScriptKey>& script, std::uint64_t polls, TimeOfDay clock) {
  using reference_detail::Same;
  reference_detail::Keyboard keyboard{script, polls, 0, 0, {}};
  ReferenceRun run;

  // The seed: seconds since midnight as a single, its double's two top words.
  const float seconds =
      ((static_cast<float>(60 * clock.hour + clock.minute) * 60.0f + static_cast<float>(clock.second)) * 100.0f +
       static_cast<float>(clock.hundredths)) /
      100.0f;
  const double seed = seconds;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  std::uint32_t state = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF) << 8;
  auto next = [&state] {
    state = static_cast<std::uint32_t>((std::uint64_t{state} * 16598013u + 12820163u) % 16777216u);
    return static_cast<float>(state) / 16777216.0f;
  };

  KeyString key;
  do {
    if (!keyboard.Poll(key)) return run;  // powered off at the title
  } while (key.length == 0);
  run.n = Same(key, KeyString::Char('0')) ? 30 : 18;
  const int n = run.n;
  run.side = 2 * n + 3;
  run.alive.assign(static_cast<std::size_t>(run.side * run.side), 0);
  run.colour.assign(run.alive.size(), 0);
  run.at(n, n) = 1;
  run.colour[static_cast<std::size_t>((n + 1) * run.side + (n + 1))] = 1;

  const float span = static_cast<float>(2 * n + 1);
  for (;;) {
    const int x = static_cast<int>(next() * span);
    const int y = static_cast<int>(next() * span);
    if (!run.onBoard(x, y)) continue;
    const int count = run.at(x, y - 1) + run.at(x + 1, y - 1) + run.at(x + 1, y) + run.at(x, y + 1) +
                      run.at(x - 1, y + 1) + run.at(x - 1, y);
    const bool live = run.low <= count && count <= run.high;
    run.at(x, y) = live ? 1 : 0;
    run.colour[static_cast<std::size_t>((x + 1) * run.side + (y + 1))] = static_cast<std::uint8_t>(live ? count : 0);
    ++run.processed;
    if (!keyboard.Poll(key)) return run;
    if (Same(key, KeyString::Special(77))) {
      if (run.high < 6) ++run.high, ++run.low;
    } else if (Same(key, KeyString::Special(75))) {
      if (run.low > 1) --run.high, --run.low;
    } else if (Same(key, KeyString::Special(72))) {
      if (run.high < 6) ++run.high;
    } else if (Same(key, KeyString::Special(80))) {
      if (run.high > run.low) --run.high;
    } else if (Same(key, KeyString::Char(27))) {
      for (;;) {
        if (!keyboard.Poll(key)) {
          run.promptOpen = true;
          return run;
        }
        if (Same(key, KeyString::Char(13))) {
          run.quit = true;
          return run;
        }
        if (Same(key, KeyString::Char(27))) break;
      }
    }
  }
}

}  // namespace harness
