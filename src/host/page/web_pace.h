#pragma once
#include <cstdint>

#include "services/pace/pacer.h"

// How the page shares the browser's one thread with the program, which
// never gives it back of its own accord. The machine looks in every
// pollsPerVisit polls, reads the clock there and nowhere else (in a browser
// that costs hundreds of nanoseconds), and asks PaceVisit what to do.
// Times are in milliseconds from any fixed start.
struct WebPace {
  Pacer pacer;            // its speed: polls per second, or kUnlimitedSpeed
  double sliceStart = 0;  // when the browser last gave the thread back
  double lastVisit = 0;
  std::uint64_t pollsPerVisit = 1;
};

enum class PaceStep {
  Run,           // go on
  WaitForFrame,  // show the screen and wait for the browser's next frame
  Yield,         // let the browser take its events and come back at once
};

// Paced, the program runs at most this long before it waits for a frame,
// which leaves the rest of a 60 Hz frame to the browser.
inline constexpr double kPacedSliceMilliseconds = 10;
// Unlimited, it runs this long between yields: short enough for a frame to
// be drawn in between at 60 Hz, long enough that the yields cost little.
inline constexpr double kUnlimitedSliceMilliseconds = 8;
// Unlimited, the visits come about this often, whatever the program does.
inline constexpr double kVisitMilliseconds = 0.5;
inline constexpr std::uint64_t kMostPollsPerVisit = std::uint64_t{1} << 20;

// Starts the pace anew at `speed`: at the start, and when the speed changes
// or the program has waited for a key.
void SetPace(WebPace& pace, std::uint64_t speed, std::uint64_t polls, double now);

// At a visit, `polls` polls made so far.
PaceStep PaceVisit(WebPace& pace, std::uint64_t polls, double now);

// The browser gave the thread back.
void PaceResumed(WebPace& pace, double now);
