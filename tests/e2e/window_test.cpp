// The real window on a virtual X display (Xvfb), typed into with xdotool as
// a person would. Skipped where either program is missing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/record/frame_chooser.h"
#include "services/record/gif_reader.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/quolbrin.h"
#include "support/screenshot_name.h"

namespace {

using namespace std::chrono_literals;
using support::Rgb;

// A whole run under a loaded sanitizer build stays well inside these.
constexpr auto kToolTimeout = 20s;
constexpr auto kWindowRunTimeout = 90s;
constexpr std::uint64_t kPollLimit = 4000000000;  // a minute or more at full speed: ends a run that lost its keys

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, colon - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return {};
}

// An Xvfb of its own, on a display number it chose free, for one test.
struct VirtualDisplay {
  support::Child server;
  std::string name;  // ":N" once it is up
  std::string error;

  VirtualDisplay() {
    server = support::Spawn(
        {FindProgram("Xvfb"), "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    if (server.pid < 0) {
      error = server.spawnError;
      return;
    }
    // It writes the number once it accepts clients.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
    while (number.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{server.out, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        error = "Xvfb did not start";
        return;
      }
      char buffer[64];
      const ssize_t n = read(server.out, buffer, sizeof buffer);
      if (n <= 0) {
        error = "Xvfb ended at start";
        return;
      }
      number.append(buffer, static_cast<std::size_t>(n));
    }
    name = ":" + number.substr(0, number.find('\n'));
  }
  ~VirtualDisplay() {
    if (server.pid < 0) return;
    kill(server.pid, SIGTERM);
    support::Wait(server, 10s);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
};

// The number after `name` in the --stats line.
std::uint64_t StatsValue(const std::string& err, const std::string& name) {
  const std::size_t at = err.find(name, err.find("stats: "));
  return at == std::string::npos ? UINT64_MAX : std::stoull(err.substr(at + name.size()));
}

support::Finished RunTool(const std::vector<std::string>& command) { return support::RunTool(command, kToolTimeout); }

// Without a window, one line that names what could not be opened, in the
// words of the environment that chose it, and nothing else on stderr.
TEST(WindowMessages, NameTheDisplayOrDriverThatCannotOpen) {
  // A display number that no server on this machine has.
  int free = 90;
  while (access(("/tmp/.X11-unix/X" + std::to_string(free)).c_str(), F_OK) == 0) ++free;
  const std::string display = ":" + std::to_string(free);
  const struct {
    const char* why;
    std::vector<std::pair<const char*, std::string>> environment;  // set; the rest of these unset
    std::vector<std::string> named;
    std::vector<std::string> absent;
  } cases[] = {
      {"no server on DISPLAY", {{"DISPLAY", display}}, {"the X display '" + display + "'"}, {"not set", "x11,"}},
      {"an unknown driver", {{"SDL_VIDEODRIVER", "bogus"}}, {"SDL_VIDEODRIVER", "'bogus'"}, {"DISPLAY"}},
      {"an unknown driver beside a display",
       {{"SDL_VIDEODRIVER", "bogus"}, {"DISPLAY", display}},
       {"SDL_VIDEODRIVER", "'bogus'"},
       {"DISPLAY"}},
      // libwayland would print its own line about the missing folder.
      {"a Wayland display without its folder",
       {{"WAYLAND_DISPLAY", "wayland-quolbrin"}},
       {"the Wayland display 'wayland-quolbrin'", "XDG_RUNTIME_DIR is not set"},
       {"invalid"}},
      {"nothing named", {}, {"DISPLAY is not set"}, {}},
  };
  const char* const variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* v : variables) {
    const char* value = std::getenv(v);
    saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
  }
  // SDL keeps what it allocates until the process ends, as in WindowTest.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::optional<std::string> asanBefore = asan ? std::optional<std::string>(asan) : std::nullopt;
  setenv("ASAN_OPTIONS", (asanBefore.value_or("") + ":detect_leaks=0").c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (const char* v : variables) unsetenv(v);
    for (const auto& [name, value] : c.environment) setenv(name, value.c_str(), 1);
    const support::Finished run = support::RunQuolbrin({"--polls", "1"});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("quolbrin: cannot open a window: ", 0), 0u) << run.err;
    for (const std::string& text : c.named) EXPECT_NE(run.err.find(text), std::string::npos) << text << ": " << run.err;
    for (const std::string& text : c.absent)
      EXPECT_EQ(run.err.find(text), std::string::npos) << text << ": " << run.err;
  }
  saved.emplace_back("ASAN_OPTIONS", asanBefore);
  for (const auto& [name, value] : saved)
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    xdotool_ = FindProgram("xdotool");
    if (FindProgram("Xvfb").empty() || xdotool_.empty())
      GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
    display_ = std::make_unique<VirtualDisplay>();
    ASSERT_TRUE(display_->error.empty()) << display_->error;
    setenv("DISPLAY", display_->name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // SDL and the X libraries keep what they allocate until the process
    // ends; the sanitizer build would call that a leak.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
  }

  // Starts the program in `folder`, so that F12 writes there, and waits for
  // its window to show.
  void Start(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    program_ = support::Spawn(support::QuolbrinCommand(arguments));
    std::filesystem::current_path(before);
    ASSERT_GE(program_.pid, 0) << program_.spawnError;
    // The window may be made twice (without a usable renderer it is made
    // anew), and xdotool fails on the first one once it is destroyed under
    // it: it looks for the window again until the one focused stays.
    support::Finished search, focus;
    for (int attempt = 0; attempt < 5; ++attempt) {
      search = RunTool({xdotool_, "search", "--sync", "--onlyvisible", "--name", "^Quolbrin"});
      if (!(search.exited && search.status == 0)) {
        if (search.err.find("BadWindow") != std::string::npos) continue;
        break;
      }
      window_ = search.out.substr(0, search.out.find('\n'));
      focus = RunTool({xdotool_, "windowfocus", "--sync", window_});
      if (!(focus.exited && focus.status == 0)) {
        if (focus.err.find("BadWindow") != std::string::npos) continue;
        break;
      }
      // Focused, but perhaps the first of the two: the one found again is it.
      std::this_thread::sleep_for(100ms);
      const support::Finished again = RunTool({xdotool_, "search", "--sync", "--onlyvisible", "--name", "^Quolbrin"});
      if (again.exited && again.status == 0 && again.out.substr(0, again.out.find('\n')) == window_) break;
    }
    ASSERT_TRUE(search.exited && search.status == 0) << "no window showed: " << search.err;
    ASSERT_TRUE(focus.exited && focus.status == 0) << focus.err;
  }

  void Type(const std::vector<std::string>& keys) {
    std::vector<std::string> command{xdotool_, "key", "--delay", "100"};
    command.insert(command.end(), keys.begin(), keys.end());
    const support::Finished typed = RunTool(command);
    ASSERT_TRUE(typed.exited && typed.status == 0) << typed.err;
  }

  support::Finished Finish() { return support::Wait(program_, kWindowRunTimeout); }

  void TearDown() override {
    if (program_.pid >= 0) {
      kill(program_.pid, SIGKILL);
      support::Wait(program_, 10s);
    }
  }

  std::string xdotool_;
  std::unique_ptr<VirtualDisplay> display_;
  support::Child program_;
  std::string window_;
};

TEST_F(WindowTest, KeysTypedIntoTheWindowRunTheBoardAndTheQuitPromptEndsIt) {
  support::TempDir dir;
  const std::string shot = dir.file("end.png");
  ASSERT_NO_FATAL_FAILURE(Start(
      {"--clock", "12:00:00", "--speed", "max", "--polls", std::to_string(kPollLimit), "--screenshot", shot, "--stats"},
      dir.path));
  // The large board; the rule window from [1, 2] to [3, 5]; a screenshot of
  // the window's own; the quit prompt and its Enter.
  ASSERT_NO_FATAL_FAILURE(Type({"0"}));
  ASSERT_NO_FATAL_FAILURE(Type({"Right", "Right", "Up"}));
  ASSERT_NO_FATAL_FAILURE(Type({"F12"}));
  ASSERT_NO_FATAL_FAILURE(Type({"Escape", "Return"}));
  const support::Finished run = Finish();
  ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
  EXPECT_EQ(run.status, 0) << run.err;

  // Ended by the Enter, not by the limit of polls.
  ASSERT_NE(run.err.find("stats: polls="), std::string::npos) << run.err;
  EXPECT_LT(StatsValue(run.err, "polls="), kPollLimit);
  EXPECT_GT(StatsValue(run.err, "frames="), 0u) << run.err;

  const support::Image image = support::ReadPng(shot);
  ASSERT_TRUE(image.ok()) << image.error;
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  // The outer outline's six corners of the large board, its band, and the
  // screen outside the frame.
  struct Point {
    int x, y;
  };
  for (const Point p : {Point{320, 6}, Point{152, 102}, Point{152, 298}, Point{320, 394}, Point{488, 102},
                        Point{488, 298}, Point{155, 200}, Point{484, 200}})
    EXPECT_EQ(image.at(p.x, p.y), support::kWhite) << p.x << "," << p.y;
  for (const Point p : {Point{0, 0}, Point{100, 200}, Point{600, 50}})
    EXPECT_EQ(image.at(p.x, p.y), support::kBlack) << p.x << "," << p.y;
  // The legend: discs 3 to 5 lit, in their colours; 1, 2 and 6 dark.
  const Rgb legend[6] = {support::kBlack,  support::kBlack, Rgb{0, 255, 255},
                         Rgb{0, 255, 170}, Rgb{0, 255, 0},  support::kBlack};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(image.at(20 * i + 140, 385), legend[i - 1]) << "disc " << i;

  // F12's screenshot, named on stdout, in the folder the program ran in.
  const std::string named = support::FindScreenshotName(run.out);
  ASSERT_FALSE(named.empty()) << run.out;
  const support::Image f12 = support::ReadPng(dir.file(named));
  ASSERT_TRUE(f12.ok()) << f12.error;
  EXPECT_EQ(f12.at(20 * 3 + 140, 385), legend[2]) << "taken after the arrow keys";
}

// The X connection must not take a closed descriptor 1 or 2, or the
// program's own lines would go into it and the run hang at its end.
TEST_F(WindowTest, ClosedStdoutOrStderrDoesNotHangTheRun) {
  for (const int fd : {1, 2}) {
    SCOPED_TRACE(fd);
    support::TempDir dir;
    const std::string shot = dir.file("brk.png");
    support::SpawnSetup setup;
    setup.closed = {fd};
    program_ = support::Spawn(
        support::QuolbrinCommand({"--clock", "12:00:00", "--keys", "0,@300,stop", "--stats", "--screenshot", shot}),
        setup);
    ASSERT_GE(program_.pid, 0) << program_.spawnError;
    const support::Finished run = Finish();
    ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    const support::Image image = support::ReadPng(shot);
    ASSERT_TRUE(image.ok()) << image.error;
    EXPECT_EQ(image.width, 640);
  }
}

// At the title the program only waits: the window sleeps between events at
// every speed. Paced far above the ladder's top, the visits once came a
// million polls apart and spun between the sleeps.
TEST_F(WindowTest, WaitingAtTheTitleSleepsAtEverySpeed) {
  // Asleep, a wake-up (an event, the blink, 100 ms at most) costs a couple
  // of visits' polls; spinning costs millions of polls a second.
  constexpr double kMostPollsPerSecond = 500000;
  for (const char* speed : {"1000", "1048576", "1048577", "1000000000", "99999999999", "max"}) {
    SCOPED_TRACE(speed);
    support::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(Start({"--clock", "12:00:00", "--speed", speed, "--stats"}, dir.path));
    std::this_thread::sleep_for(1s);
    kill(program_.pid, SIGTERM);
    const support::Finished run = Finish();
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    const std::uint64_t polls = StatsValue(run.err, "polls=");
    const double seconds = std::stod(run.err.substr(run.err.find("seconds=") + 8));
    EXPECT_LT(static_cast<double>(polls) / seconds, kMostPollsPerSecond) << run.err;
  }
}

// Without a window manager each fullscreen toggle waits inside SDL for an
// answer that never comes; a storm of F11 presses once queued up that wait
// for each, deaf to signals and the close, for many seconds.
TEST_F(WindowTest, AnF11StormDoesNotHoldUpTheEnd) {
  const struct {
    const char* how;
    int signal;  // 0: the window destroyed from outside
    const char* out;
  } ends[] = {{"SIGTERM", SIGTERM, ""}, {"SIGINT", SIGINT, "*Break*\n"}, {"windowclose", 0, ""}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.how);
    support::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(Start({"--clock", "12:00:00", "--keys", "0"}, dir.path));
    std::vector<std::string> storm{xdotool_, "key", "--delay", "0"};
    storm.insert(storm.end(), 1000, "F11");
    const support::Finished typed = RunTool(storm);
    ASSERT_TRUE(typed.exited && typed.status == 0) << typed.err;
    const auto asked = std::chrono::steady_clock::now();
    if (end.signal) {
      kill(program_.pid, end.signal);
    } else {
      const support::Finished closed = RunTool({xdotool_, "windowclose", window_});
      ASSERT_TRUE(closed.exited && closed.status == 0) << closed.err;
    }
    // One second asked; the rest is room for a loaded sanitizer build.
    const support::Finished run = support::Wait(program_, 3s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    ASSERT_FALSE(run.timedOut) << "still running after " << took.count() << " ms";
    EXPECT_TRUE(run.exited && run.status == 0) << run.err;
    EXPECT_EQ(run.out, end.out);
  }
}

// Destroyed from outside, the window ends the run as its close button does;
// with the connection itself gone, the run's end is still written, and one
// line says why it failed.
TEST_F(WindowTest, AWindowLostFromOutsideStillEndsTheRun) {
  const struct {
    const char* action;
    int status;
    const char* line;  // on stderr besides the stats
  } cases[] = {{"windowclose", 0, nullptr}, {"windowkill", 1, "quolbrin: lost the connection to the X display '"}};
  for (const auto& c : cases) {
    for (const char* keys : {"0", "0,@100000000,esc"}) {
      SCOPED_TRACE(std::string(c.action) + " with keys " + keys);
      support::TempDir dir;
      const std::string shot = dir.file("lost.png");
      ASSERT_NO_FATAL_FAILURE(
          Start({"--clock", "12:00:00", "--keys", keys, "--stats", "--screenshot", shot}, dir.path));
      std::this_thread::sleep_for(300ms);
      const support::Finished acted = RunTool({xdotool_, c.action, window_});
      ASSERT_TRUE(acted.exited && acted.status == 0) << acted.err;
      const support::Finished run = Finish();
      ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
      EXPECT_EQ(run.status, c.status) << run.err;
      const std::size_t stats = run.err.find("stats: polls=");
      ASSERT_NE(stats, std::string::npos) << run.err;
      const std::string other = run.err.substr(0, stats) + run.err.substr(run.err.find('\n', stats) + 1);
      if (c.line) {
        EXPECT_EQ(other.rfind(c.line, 0), 0u) << run.err;
        EXPECT_EQ(std::count(other.begin(), other.end(), '\n'), 1) << run.err;
      } else {
        EXPECT_EQ(other, "") << run.err;
      }
      const support::Image image = support::ReadPng(shot);
      ASSERT_TRUE(image.ok()) << image.error;
      EXPECT_EQ(image.width, 640);
    }
  }
}

// Whether the child `pid` has ended within `within`, left to be waited for.
bool Ended(pid_t pid, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

// Under a window manager every way a window can go ends the run, at once.
// A window destroyed from outside once left SDL waiting for ever in its
// close, deaf to signals, in the hardened build. The manager runs with the
// system's configuration, not the user's: its close button at the right of
// the title bar, Alt+F4 bound to close.
TEST_F(WindowTest, UnderAWindowManagerEveryCloseEndsTheRun) {
  const std::string openbox = FindProgram("openbox");
  const char* const config = "/etc/xdg/openbox/rc.xml";
  if (openbox.empty() || access(config, R_OK) != 0) GTEST_SKIP() << "needs openbox (scripts/install-deps installs it)";
  support::TempDir dir;
  const std::string ready = dir.file("managing");
  support::Child manager =
      support::Spawn({openbox, "--config-file", config, "--sm-disable", "--startup", "touch " + ready});
  ASSERT_GE(manager.pid, 0) << manager.spawnError;
  struct Stop {
    support::Child& child;
    ~Stop() {
      kill(child.pid, SIGTERM);
      support::Wait(child, 10s);
    }
  } stop{manager};
  const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
  while (access(ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_EQ(access(ready.c_str(), F_OK), 0) << "openbox did not start";

  const struct {
    const char* how;
    std::vector<std::string> action;  // after xdotool; empty: SIGTERM
    int status;
    bool input = false;  // a key or a click, which the manager takes in
  } cases[] = {
      {"windowclose", {"windowclose", "%w"}, 0},
      // The close button, at scale 1 the right end of the title bar above the 640 pixels.
      // Both need the manager to have framed and focused the window, which a
      // loaded machine may not have done yet.
      {"the close button",
       {"windowactivate", "--sync", "%w", "mousemove", "--window", "%w", "630", "-10", "click", "1"},
       0,
       true},
      {"Alt+F4", {"windowactivate", "--sync", "%w", "key", "alt+F4"}, 0, true},
      {"windowkill", {"windowkill", "%w"}, 1},
      {"SIGTERM", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_NO_FATAL_FAILURE(Start({"--clock", "12:00:00", "--keys", "0", "--scale", "1", "--stats"}, dir.path));
    std::this_thread::sleep_for(300ms);
    const auto asked = std::chrono::steady_clock::now();
    if (c.action.empty()) {
      kill(program_.pid, SIGTERM);
    } else {
      std::vector<std::string> command{xdotool_};
      for (const std::string& a : c.action) command.push_back(a == "%w" ? window_ : a);
      // A manager that is busy (a loaded sanitizer build on two cores) may
      // let a key or a click go by before its grab sees it: asked again, as
      // a person would, until the program has ended. The program's own end
      // is what is timed below.
      for (int tries = 0; tries < 3; ++tries) {
        const support::Finished acted = RunTool(command);
        ASSERT_TRUE(acted.exited && acted.status == 0) << acted.err;
        if (!c.input || Ended(program_.pid, 1500ms)) break;
      }
    }
    // Far less asked; the rest is room for a loaded sanitizer build.
    const support::Finished run = support::Wait(program_, 5s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    program_ = support::Child{};
    EXPECT_FALSE(run.timedOut) << "still running after " << took.count() << " ms\n" << run.err;
    EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find("stats: polls="), std::string::npos) << run.err;
  }
}

// A scale asked for is kept, even one larger than the display, with one
// line that says what would fit.
TEST_F(WindowTest, AScaleLargerThanTheDisplayOpensAsAskedWithAWarning) {
  support::TempDir dir;
  // 1920 x 1200 on the 1280 x 1024 display, where scale 2 fits.
  ASSERT_NO_FATAL_FAILURE(Start({"--clock", "12:00:00", "--scale", "3"}, dir.path));
  const support::Finished geometry = RunTool({xdotool_, "getwindowgeometry", window_});
  ASSERT_TRUE(geometry.exited && geometry.status == 0) << geometry.err;
  EXPECT_NE(geometry.out.find("Geometry: 1920x1200"), std::string::npos) << geometry.out;
  kill(program_.pid, SIGTERM);
  const support::Finished run = Finish();
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.rfind("quolbrin: warning: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("--scale 3"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the largest scale that fits is 2"), std::string::npos) << run.err;
}

TEST_F(WindowTest, CtrlCBreaksOffWithBreakAndExitStatusZero) {
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(
      Start({"--clock", "12:00:00", "--speed", "max", "--polls", std::to_string(kPollLimit)}, dir.path));
  ASSERT_NO_FATAL_FAILURE(Type({"0"}));
  ASSERT_NO_FATAL_FAILURE(Type({"ctrl+c"}));
  const support::Finished run = Finish();
  ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "*Break*\n");
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The saved keys of a window run, replayed headless, give its last screen
// pixel for pixel and its count of polls: the keys that xdotool typed reached
// the program at the polls the file says. The run holds and is released,
// and ends each way a person can end it.
struct ReplayCase {
  const char* what;
  const char* speed;
  std::vector<std::string> ending;  // typed; empty: SIGTERM, as a logout ends it
  const char* last;                 // the file's last key
};
// Its name in the test listing, the same from run to run.
void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.what; }

class WindowReplay : public WindowTest, public testing::WithParamInterface<ReplayCase> {};

TEST_P(WindowReplay, SavedKeysReplayHeadlessToTheSameScreen) {
  const ReplayCase& c = GetParam();
  support::TempDir dir;
  const std::string keys = dir.file("run.keys"), shot = dir.file("window.png");
  ASSERT_NO_FATAL_FAILURE(Start({"--clock", "12:00:00", "--speed", c.speed, "--polls", std::to_string(kPollLimit),
                                 "--save-keys", keys, "--screenshot", shot, "--stats"},
                                dir.path));
  // The large board, the rule window moved, a hold released by a key, the
  // window's own keys (PageDown, F5, F12), which leave nothing in the file.
  ASSERT_NO_FATAL_FAILURE(Type({"0"}));
  ASSERT_NO_FATAL_FAILURE(Type({"Right", "Up", "ctrl+s", "x", "Left", "Next", "F5", "F12", "Down"}));
  if (c.ending.empty()) {
    usleep(300000);
    kill(program_.pid, SIGTERM);
  } else {
    ASSERT_NO_FATAL_FAILURE(Type(c.ending));
  }
  const support::Finished run = Finish();
  ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string saved = ReadText(keys);
  EXPECT_NE(saved.find("\nclock 12:00:00.00\n@"), std::string::npos) << saved;
  // The key that ends the hold is consumed: it types nothing.
  EXPECT_LT(saved.find(",ctrl-s\n@"), saved.find(",none\n")) << saved;
  EXPECT_EQ(saved.substr(saved.rfind(',') + 1), std::string(c.last) + "\n") << saved;

  // F5's file holds the run up to it: the saved file begins with its keys.
  std::string f5;
  for (const std::string& name : dir.entries())
    if (name.size() > 5 && name.substr(name.size() - 5) == ".keys" && name != "run.keys") f5 = name;
  ASSERT_FALSE(f5.empty()) << run.out;
  EXPECT_NE(run.out.find(f5 + "\n"), std::string::npos) << run.out;
  const std::string sofar = ReadText(dir.file(f5));
  EXPECT_EQ(saved.compare(0, sofar.size() - 1, sofar, 0, sofar.size() - 1), 0) << sofar << "\n" << saved;

  const std::string replayed = dir.file("replayed.png"), again = dir.file("again.keys");
  const support::Finished replay = support::RunQuolbrin(
      {"--headless", "--keys-file", keys, "--screenshot", replayed, "--save-keys", again, "--stats"});
  ASSERT_TRUE(replay.exited && replay.status == 0) << replay.err;
  EXPECT_EQ(replay.out, run.out.find("*Break*") != std::string::npos ? "*Break*\n" : "");
  EXPECT_EQ(StatsValue(replay.err, "polls="), StatsValue(run.err, "polls=")) << run.err << replay.err;
  const support::Image window = support::ReadPng(shot), headless = support::ReadPng(replayed);
  ASSERT_TRUE(window.ok() && headless.ok()) << window.error << headless.error;
  EXPECT_TRUE(window.rgb == headless.rgb) << "the replay ends on another screen";
  EXPECT_EQ(ReadText(again), saved) << "saving the replay again gives the same bytes";
}

INSTANTIATE_TEST_SUITE_P(Endings, WindowReplay,
                         testing::Values(ReplayCase{"PromptAt1000", "1000", {"Escape", "Return"}, "enter"},
                                         ReplayCase{"BreakAtMax", "max", {"ctrl+c"}, "stop"},
                                         ReplayCase{"EndSignalAtMax", "max", {}, "end"},
                                         ReplayCase{"PromptAtMax", "max", {"Escape", "Return"}, "enter"}),
                         [](const testing::TestParamInfo<ReplayCase>& param) { return std::string(param.param.what); });

// A key file in the window plays at the speed asked, and when its keys run
// out the keyboard takes over: the keys typed then follow the file's in the
// run's own record.
TEST_F(WindowTest, AKeyFileReplaysAndThenTheKeyboardTakesOver) {
  support::TempDir dir;
  const std::string file = dir.file("start.keys"), saved = dir.file("saved.keys");
  {
    std::ofstream out(file);
    out << "clock 12:00:00\n0\n@2000,right,right\n";
  }
  ASSERT_NO_FATAL_FAILURE(Start(
      {"--keys-file", file, "--speed", "max", "--polls", std::to_string(kPollLimit), "--save-keys", saved}, dir.path));
  usleep(300000);
  ASSERT_NO_FATAL_FAILURE(Type({"Escape", "Return"}));
  const support::Finished run = Finish();
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  const std::string text = ReadText(saved);
  const std::string played = "clock 12:00:00.00\n0\n@2000,right,right\n@";
  ASSERT_NE(text.find(played), std::string::npos) << text;
  const std::string typed = text.substr(text.find(played) + played.size() - 1);
  EXPECT_EQ(typed.find('\n'), typed.find(",esc\n") + 4) << typed;
  EXPECT_EQ(typed.substr(typed.size() - 7), ",enter\n") << typed;
}

// Waits until the window's title contains `part` (or, with `absent`, no
// longer does); the title last read.
std::string AwaitTitle(const std::string& xdotool, const std::string& window, const std::string& part,
                       bool absent = false) {
  const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
  std::string title;
  while (std::chrono::steady_clock::now() < deadline) {
    title = RunTool({xdotool, "getwindowname", window}).out;
    if ((title.find(part) != std::string::npos) != absent) break;
    std::this_thread::sleep_for(50ms);
  }
  return title;
}

// F9 starts a recording, named on stdout, and stops it, named again once
// complete; the title says it records, and says when the board has
// settled. The keys reach the window, never the program: the board is the
// one the run would show without them.
TEST_F(WindowTest, F9RecordsTheWindowAndTheTitleSaysWhenTheBoardHasSettled) {
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Start({"--clock", "12:34:56.78", "--speed", "max", "--polls", std::to_string(kPollLimit),
                                 "--stats", "--screenshot", dir.file("end.png")},
                                dir.path));
  ASSERT_NO_FATAL_FAILURE(Type({"0"}));
  EXPECT_NE(AwaitTitle(xdotool_, window_, "settled: moving the rule window").find("settled: moving the rule window"),
            std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Type({"F9"}));
  // Between them the board: its window, polls and live cells.
  const std::string recording = AwaitTitle(xdotool_, window_, "recording");
  EXPECT_EQ(recording.rfind("Quolbrin (speed max, recording, [1, 2], ", 0), 0u) << recording;
  EXPECT_NE(recording.find(" polls, 1,271 live, settled: moving the rule window may change it)"), std::string::npos)
      << recording;
  std::this_thread::sleep_for(300ms);
  ASSERT_NO_FATAL_FAILURE(Type({"F9"}));
  EXPECT_EQ(AwaitTitle(xdotool_, window_, "recording", true).find("recording"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Type({"Escape", "Return"}));
  const support::Finished run = Finish();
  ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
  EXPECT_EQ(run.status, 0) << run.err;

  const std::size_t at = run.out.find("recording: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string name = run.out.substr(at + 11, run.out.find('\n', at) - at - 11);
  EXPECT_EQ(name.rfind("quolbrin-", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".gif") << name;
  EXPECT_NE(run.out.find("recorded: " + name + "\n"), std::string::npos) << run.out;
  std::ifstream in(dir.file(name), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const gif_test::Gif gif = gif_test::Decode(bytes);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_FALSE(gif.frames.empty());
  for (const gif_test::Frame& f : gif.frames) EXPECT_GE(f.delay, 2);
  // Recorded for 300 ms and the keys' 100 ms at least.
  EXPECT_GE(gif.totalDelay(), 30);
  // Settled before F9: the recording shows the screen that the run ended
  // on, but for the quit prompt (row 25 from column 55) that came after.
  const support::Image end = support::ReadPng(dir.file("end.png"));
  ASSERT_TRUE(end.ok()) << end.error;
  const std::vector<std::uint32_t> last = gif.lastCanvas();
  int differ = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      if (y >= 384 && x >= 432) continue;
      const support::Rgb c = end.at(x, y);
      differ += last[static_cast<std::size_t>(y * 640 + x)] !=
                (static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
                 static_cast<std::uint32_t>(c.b));
    }
  EXPECT_EQ(differ, 0);
}

// --record and F9 are two recordings: F9 starts and stops its own, named on
// stdout, while --record's goes on to the end of the run, never named there.
TEST_F(WindowTest, F9RecordsBesideTheWholeRunsRecording) {
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Start(
      {"--clock", "12:34:56.78", "--keys", "0", "--record", dir.file("whole.gif"), "--screenshot", dir.file("end.png")},
      dir.path));
  std::this_thread::sleep_for(500ms);
  ASSERT_NO_FATAL_FAILURE(Type({"F9"}));
  std::this_thread::sleep_for(300ms);
  ASSERT_NO_FATAL_FAILURE(Type({"F9"}));
  std::this_thread::sleep_for(700ms);
  // Still recording: --record's is under way.
  EXPECT_NE(AwaitTitle(xdotool_, window_, "recording").find("recording"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Type({"Escape", "Return"}));
  const support::Finished run = Finish();
  ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
  EXPECT_EQ(run.status, 0) << run.err;

  const std::size_t at = run.out.find("recording: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string name = run.out.substr(at + 11, run.out.find('\n', at) - at - 11);
  EXPECT_EQ(name.rfind("quolbrin-", 0), 0u) << name;
  EXPECT_EQ(run.out, "recording: " + name + "\nrecorded: " + name + "\n");
  auto read = [&](const std::string& file) {
    std::ifstream in(dir.file(file), std::ios::binary);
    return gif_test::Decode(std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
  };
  const gif_test::Gif keyed = read(name), whole = read("whole.gif");
  ASSERT_TRUE(keyed.ok) << keyed.error;
  ASSERT_TRUE(whole.ok) << whole.error;
  // F9's: the 300 ms between its presses and the keys' 100 ms; --record's:
  // the whole run, the 1.5 s of sleeps and more, and ending on its screen.
  const long hold = static_cast<long>(kGifLastHoldCs);
  EXPECT_GE(keyed.totalDelay() - hold, 30);
  EXPECT_LT(keyed.totalDelay() - hold, 130);
  EXPECT_GE(whole.totalDelay() - hold, 150);
  const support::Image end = support::ReadPng(dir.file("end.png"));
  ASSERT_TRUE(end.ok()) << end.error;
  const std::vector<std::uint32_t> last = whole.lastCanvas();
  int differ = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      const support::Rgb c = end.at(x, y);
      differ += last[static_cast<std::size_t>(y * 640 + x)] !=
                (static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
                 static_cast<std::uint32_t>(c.b));
    }
  EXPECT_EQ(differ, 0);
}

// F9 records in the format --record-format names, with the crop and the
// scale asked (the video's default scale 2), and F12 takes its crop.
TEST_F(WindowTest, F9RecordsTheFormatAndF12TheCropAsked) {
  support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(Start({"--clock", "12:34:56.78", "--keys", "0", "--record-format", "mp4", "--record-crop",
                                 "board", "--screenshot-crop", "board"},
                                dir.path));
  std::this_thread::sleep_for(300ms);
  ASSERT_NO_FATAL_FAILURE(Type({"F9"}));
  std::this_thread::sleep_for(500ms);
  ASSERT_NO_FATAL_FAILURE(Type({"F9", "F12"}));
  EXPECT_EQ(AwaitTitle(xdotool_, window_, "recording", true).find("recording"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Type({"Escape", "Return"}));
  const support::Finished run = Finish();
  ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
  EXPECT_EQ(run.status, 0) << run.err;

  const std::size_t at = run.out.find("recorded: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string name = run.out.substr(at + 10, run.out.find('\n', at) - at - 10);
  EXPECT_EQ(name.substr(name.size() - 4), ".mp4") << name;
  const support::Finished probe = RunTool({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                           "stream=width,height", "-of", "csv=p=0", dir.file(name)});
  EXPECT_EQ(probe.out, "744,800\n") << probe.err;
  const std::size_t png = run.out.find(".png\n");
  ASSERT_NE(png, std::string::npos) << run.out;
  const std::size_t start = run.out.rfind('\n', png) == std::string::npos ? 0 : run.out.rfind('\n', png) + 1;
  const support::Image shot = support::ReadPng(dir.file(run.out.substr(start, png + 4 - start)));
  ASSERT_TRUE(shot.ok()) << shot.error;
  EXPECT_EQ(std::make_pair(shot.width, shot.height), std::make_pair(372, 400));
}

}  // namespace
