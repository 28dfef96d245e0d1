// The handover between the program's thread and the window's: snapshots
// that the window has not taken yet pass their damage on, a redraw that
// changes nothing wakes no one, and inputs arrive in the order sent.
#include "host/window/window_link.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/window/window_machine.h"
#include "screen/machine.h"
#include "services/system/signals.h"

namespace {

std::vector<ScreenRect> Rects(ScreenDamage damage) {
  const std::span<const ScreenRect> taken = damage.take();
  return {taken.begin(), taken.end()};
}

// A pixel of the shown page drawn anew, as the services draw.
void Draw(MachineState& state, int x, int y, std::uint8_t colour) {
  state.display.pages[state.display.displayPage][static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  Widen(state.display.changed.pixels, x, y, x, y);
  ++state.display.changes;
}

TEST(WindowLink, ASnapshotNotTakenPassesItsDamageToTheNext) {
  WindowLink link;
  link.back().damage.add(ScreenRect{0, 0, 0, 0});
  link.post();
  link.back().damage.add(ScreenRect{100, 100, 100, 100});
  link.post();
  WindowSnapshot* newest = link.take();
  ASSERT_NE(newest, nullptr);
  ScreenDamage expected;
  expected.add(ScreenRect{0, 0, 0, 0});
  expected.add(ScreenRect{100, 100, 100, 100});
  EXPECT_EQ(Rects(newest->damage), Rects(expected));
  EXPECT_EQ(link.take(), nullptr) << "taken once";
  EXPECT_TRUE(link.back().damage.empty()) << "the program fills a clean one";
}

TEST(WindowLink, ARedrawThatLooksTheSameWakesNoOne) {
  WindowLink link;
  int wakes = 0;
  link.onPost([](void* count) { ++*static_cast<int*>(count); }, &wakes);
  MachineSettings settings;
  settings.clock = TimeOfDay{12, 0, 0, 0};
  WindowMachine machine(settings, link);
  MachineState& state = machine.state;

  machine.snapshotNow();
  ASSERT_NE(link.take(), nullptr) << "the first is always handed over";
  EXPECT_EQ(wakes, 1);

  Draw(state, 10, 10, state.display.pages[0][10 * kScreenWidth + 10]);
  machine.snapshotNow();
  EXPECT_EQ(link.take(), nullptr) << "a cell drawn again as it was";
  EXPECT_EQ(wakes, 1);

  Draw(state, 10, 10, 5);
  machine.snapshotNow();
  WindowSnapshot* snapshot = link.take();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(snapshot->display.pages[0][10 * kScreenWidth + 10], 5);
  ScreenDamage expected;
  expected.add(ScreenRect{10, 10, 10, 10});
  EXPECT_EQ(Rects(snapshot->damage), Rects(expected)) << "only what changed since the last one handed over";

  // The palette and the text change the look with the pixels as they were.
  state.display.palette[0] ^= 1;
  ++state.display.changes;
  machine.snapshotNow();
  EXPECT_NE(link.take(), nullptr) << "the palette";
  state.display.text[3][4].code = 'A';
  ++state.display.changes;
  machine.snapshotNow();
  EXPECT_NE(link.take(), nullptr) << "the text";
}

TEST(WindowLinkThreads, InputsArriveInTheOrderSentWhileSnapshotsGoTheOtherWay) {
  WindowLink link;
  constexpr int kInputs = 2000;
  std::thread program([&] {
    std::vector<WindowInput> taken;
    std::vector<WindowInput> all;
    while (static_cast<int>(all.size()) < kInputs) {
      link.waitUntil(INT64_MAX);
      link.takeInputs(taken);
      all.insert(all.end(), taken.begin(), taken.end());
      link.back().taken = static_cast<std::int64_t>(all.size());
      link.post();
    }
    for (int i = 0; i < kInputs; ++i) ASSERT_EQ(all[static_cast<std::size_t>(i)].speed, static_cast<std::uint64_t>(i));
    link.ended();
  });
  std::int64_t seen = 0;
  for (int i = 0; i < kInputs; ++i) {
    link.send(WindowInput{WindowInput::Kind::Speed, {}, static_cast<std::uint64_t>(i)});
    if (WindowSnapshot* s = link.take()) {
      EXPECT_GE(s->taken, seen) << "never an older one";
      seen = s->taken;
    }
  }
  program.join();
  EXPECT_TRUE(link.programEnded());
}

// halt() returns once the program's thread can no longer touch the machine:
// parked at its next look, held inside the window's wake (by a display that
// is lost), or ended. The program's thread gets there only after the halt
// is asked (its eventfd written), so the halt is asleep by then and returns
// only if it is told.
TEST(WindowLinkThreads, AHaltReturnsOnceTheProgramStandsStill) {
  enum class Where { Waiting, InTheWake, Ended };
  for (const Where where : {Where::Waiting, Where::InTheWake, Where::Ended}) {
    SCOPED_TRACE(static_cast<int>(where));
    // A parked thread never returns: its link is never freed, and stays
    // reachable (from a list never freed either) for the leak check.
    static auto* const links = new std::vector<WindowLink*>;
    links->push_back(new WindowLink);
    WindowLink& link = *links->back();
    static std::atomic<bool> release{false};
    release = false;
    if (where == Where::InTheWake)
      link.onPost(
          [](void*) {
            while (!release) std::this_thread::yield();
          },
          nullptr);
    std::thread program([&link, where] {
      if (where == Where::Waiting)
        for (;;) link.waitUntil(INT64_MAX);
      pollfd asked{link.wakeFd(), POLLIN, 0};
      while (poll(&asked, 1, -1) < 0) {
      }
      if (where == Where::InTheWake) link.post();
      if (where == Where::Ended) link.ended();
    });
    // On a thread of its own, so that a halt never told fails here rather
    // than hanging the suite.
    static std::atomic<bool> halted{false};
    halted = false;
    std::thread window([&link] {
      link.halt();
      halted = true;
    });
    const auto start = std::chrono::steady_clock::now();
    while (!halted && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(halted);
    release = true;
    if (halted) {
      window.join();
    } else {
      window.detach();
      return;  // the next would be told by this one's halt
    }
    program.detach();  // parked for good, out of the wait or the wake; or ended
  }
}

// The end signal, and the break's, end a wait of the program's at once
// rather than at its deadline: what is left of the wait is never slept.
TEST(WindowLink, ASignalEndsTheProgramsWait) {
  struct sigaction before[2]{};
  sigaction(SIGHUP, nullptr, &before[0]);
  sigaction(SIGINT, nullptr, &before[1]);
  InstallSignalHandlers();
  WindowLink link;
  WakeOnSignal(link.wakeFd());
  for (const int signal : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    const auto start = std::chrono::steady_clock::now();
    raise(signal);
    link.waitUntil(
        std::chrono::duration_cast<std::chrono::nanoseconds>((start + std::chrono::seconds(20)).time_since_epoch())
            .count());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
  EXPECT_TRUE(endSignalled && interruptSignalled);
  WakeOnSignal(-1);
  endSignalled = 0;
  interruptSignalled = 0;
  sigaction(SIGHUP, &before[0], nullptr);
  sigaction(SIGINT, &before[1], nullptr);
}

}  // namespace
