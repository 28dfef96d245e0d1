// The window on SDL's dummy display and its machine: what the keys type,
// what the window's own keys do, and that the window shows the composed
// screen. Most tests take the two threads' turns on one, the window's
// events handed on to the machine at once; a run on two threads shows the
// screen the same.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "host/window/sdl_front.h"
#include "host/window/window_machine.h"
#include "host/window/window_run.h"
#include "screen/compose.h"
#include "services/keys/key_script.h"
#include "support/quolbrin.h"
#include "support/screenshot_name.h"

namespace {

// The machine's settings and the window's.
struct WindowSettings : MachineSettings {
  int scale = 0;
};

// The window and its machine, on the test's one thread: each event the
// window takes is taken in by the machine at once, as its thread would at
// its next look.
struct TestWindow {
  // The machine and the front are both given this link, so it is declared first: members are built
  // in this order and destroyed in reverse, which keeps the link alive until both are gone.
  WindowLink link;
  WindowMachine machine;
  std::unique_ptr<SdlFront> front;
  // An alias into this object's own machine, so it must follow machine in the declaration order,
  // and the object has to stay where it was built. OpenDummy hands it out by pointer for that.
  MachineState& state = machine.state;

  // The cast moves the base part alone into the machine, so settings.scale can still be read in
  // the body.
  explicit TestWindow(WindowSettings settings) : machine(static_cast<MachineSettings&&>(settings), link) {
    std::string error;
    // The front starts from the machine's speed rather than settings.speed, because the two can
    // differ: with fastUntil set, the machine begins unlimited whatever speed was asked for.
    front = SdlFront::Open(FrontSettings{settings.scale, false, false, true, machine.speed()}, link, error);
    EXPECT_TRUE(front) << error;
    if (front) machine.startFrames(front->refreshRate());
  }
  void handleEvent(const SDL_Event& e) {
    front->handleEvent(e);
    machine.takeInput();
  }
  std::uint64_t speed() const { return machine.speed(); }
  SDL_Window* window() const { return front->window(); }
  bool fullscreen() const { return front->fullscreen(); }
  std::uint64_t frames() const { return front->frames(); }
  // The program's run, then the window showing what it was handed.
  void run(ProgramEnd::Reason* how) {
    RunObserved(machine, how);
    machine.snapshotNow();
    front->update();
  }
  void redraw() { front->redraw(); }
};

// Returns null when the front did not open, after the constructor has recorded the failure.
// Callers assert on the pointer before using it, since the other methods use front unchecked.
std::unique_ptr<TestWindow> OpenDummy(WindowSettings settings = {}) {
  // Has to come before the window is built, because SDL reads this variable when its video starts.
  // The last argument replaces a value the environment already has.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto m = std::make_unique<TestWindow>(std::move(settings));
  if (!m->front) return nullptr;
  return m;
}

// The modifiers go into this event alone. SDL's global modifier state, which SDL_GetModState
// reads, stays as it was.
SDL_Event KeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false,
                  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  // A scancode given by the caller wins; otherwise SDL looks up the one its current layout has for
  // the key.
  e.key.keysym.scancode = scancode != SDL_SCANCODE_UNKNOWN ? scancode : SDL_GetScancodeFromKey(key);
  return e;
}

SDL_Event KeyUp(SDL_Keycode key) {
  SDL_Event e = KeyDown(key);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event holds the text in a fixed array, so a longer string is cut to fit and still ends in
  // a zero.
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

// A key press as the window system delivers it: the key, the text it types
// (if any), the release.
void Press(TestWindow& m, SDL_Keycode key, const char* text = nullptr, Uint16 mod = KMOD_NONE) {
  m.handleEvent(KeyDown(key, mod));
  if (text) m.handleEvent(Text(text));
  m.handleEvent(KeyUp(key));
}

// The window's keys go through the machine's script, to be typed at the
// next poll as a script's key of the same count: makes polls, as PollKey
// would, until those keys have been typed.
void Reach(TestWindow& m) {
  MachineState& s = m.state;
  // A key taken before any poll counts as poll 1's, and a key of count n is typed at poll n + 1.
  // So from 0 polls this goes on to poll 2, and from 2 polls to poll 3.
  const std::uint64_t target = (s.schedule.polls == 0 ? 1 : s.schedule.polls) + 1;
  // The machine is called just when the count reaches pollAttention, which it may move on each
  // call. At UINT64_MAX the polls go by without a call.
  while (s.schedule.polls < target)
    if (++s.schedule.polls >= s.schedule.pollAttention) m.machine.keyboardPolled();
}

// Empties the buffer, so a second call shows just the keys typed since the first. The tests that
// check several presses on one window rely on this.
std::vector<KeyString> Typed(MachineState& state) {
  std::vector<KeyString> keys;
  while (!state.input.keys.empty()) keys.push_back(state.input.keys.pop());
  return keys;
}

// Brackets keep key strings apart: the one key {0x82, 0xA0} gives "[130 160]", while the two keys
// a and b give "[97][98]". No keys give an empty string.
std::string Show(const std::vector<KeyString>& keys) {
  std::string out;
  for (const KeyString& k : keys) {
    out += "[";
    for (int i = 0; i < k.length; ++i) {
      if (i) out.push_back(' ');
      out.append(std::to_string(k.bytes[i]));
    }
    out += "]";
  }
  return out;
}

struct TypingCase {
  const char* what;
  SDL_Keycode key;
  const char* text;  // the text input the press also brings, if any
  std::vector<KeyString> typed;
};

TEST(Window, KeysTypeTheMachinesKeyStrings) {
  const std::unique_ptr<TestWindow> m = OpenDummy();
  ASSERT_TRUE(m);
  // An empty last member means that nothing may reach the buffer. The texts are UTF-8 and the
  // expected bytes Shift JIS: E3 81 82 is U+3042, which becomes 82 A0, and EF BD B1 is U+FF71,
  // which becomes the single byte B1. U+00E9 has no such code and types nothing.
  const TypingCase cases[] = {
      {"up", SDLK_UP, nullptr, {kKeyUp}},
      {"down", SDLK_DOWN, nullptr, {kKeyDown}},
      {"left", SDLK_LEFT, nullptr, {kKeyLeft}},
      {"right", SDLK_RIGHT, nullptr, {kKeyRight}},
      {"esc", SDLK_ESCAPE, nullptr, {kKeyEsc}},
      {"enter", SDLK_RETURN, nullptr, {kKeyEnter}},
      {"keypad enter", SDLK_KP_ENTER, nullptr, {kKeyEnter}},
      {"backspace", SDLK_BACKSPACE, nullptr, {KeyString::Char(8)}},
      {"tab", SDLK_TAB, nullptr, {KeyString::Char(9)}},
      {"a letter, by its text", SDLK_a, "a", {KeyString::Char('a')}},
      {"the layout's character, not the key's", SDLK_q, "a", {KeyString::Char('a')}},
      {"zero", SDLK_0, "0", {KeyString::Char('0')}},
      {"space", SDLK_SPACE, " ", {KeyString::Char(' ')}},
      {"half-width katakana", SDLK_UNKNOWN, "\xEF\xBD\xB1", {KeyString::Char(0xB1)}},
      {"a double-byte character", SDLK_UNKNOWN, "\xE3\x81\x82", {KeyString{2, {0x82, 0xA0}}}},
      {"two characters at once", SDLK_UNKNOWN, "ab", {KeyString::Char('a'), KeyString::Char('b')}},
      {"a character the machine lacks", SDLK_UNKNOWN, "\xC3\xA9", {}},
      {"a function key", SDLK_F1, nullptr, {}},
      {"a lone modifier", SDLK_LSHIFT, nullptr, {}},
      {"home", SDLK_HOME, nullptr, {}},
  };
  // One window serves all the cases. Each case polls its keys in and drains the buffer, so none is
  // left over for the next.
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.what);
    Press(*m, c.key, c.text);
    Reach(*m);
    EXPECT_EQ(Show(Typed(m->state)), Show(c.typed));
  }
  EXPECT_FALSE(m->state.input.breakPending);
  EXPECT_FALSE(m->state.input.holdPending);
}

TEST(Window, CtrlWithALetterTypesNoCharacter) {
  const std::unique_ptr<TestWindow> m = OpenDummy();
  ASSERT_TRUE(m);
  // A text event has no modifier field, so Ctrl is also set in SDL's global state, where it can be
  // seen when the text arrives.
  SDL_SetModState(KMOD_LCTRL);
  Press(*m, SDLK_x, "x", KMOD_LCTRL);
  // The state belongs to the whole process and would otherwise still hold Ctrl in later tests.
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(Show(Typed(m->state)), "");
}

TEST(Window, BreakAndPauseKeysGoPastTheBuffer) {
  // Each event gets a window of its own, because breakPending stays set once a break has been
  // typed and would hide a key that does nothing.
  for (const SDL_Event& e : {KeyDown(SDLK_PAUSE), KeyDown(SDLK_c, KMOD_LCTRL), KeyDown(SDLK_c, KMOD_RCTRL)}) {
    const std::unique_ptr<TestWindow> m = OpenDummy();
    ASSERT_TRUE(m);
    m->handleEvent(e);
    m->handleEvent(Text("c"));  // what some systems type with it
    EXPECT_FALSE(m->state.input.breakPending) << "typed at the next poll";
    Reach(*m);
    EXPECT_TRUE(m->state.input.breakPending);
    EXPECT_EQ(m->state.schedule.stepsUntilService, 0) << "acts at the next step";
    EXPECT_EQ(Show(Typed(m->state)), "");
  }
}

// No program runs here to act on the hold, so the flags stay as the keys leave them. The test
// clears both by hand before it starts the second hold.
TEST(Window, PauseHoldsUntilTheNextKeyPressWhichIsConsumed) {
  const std::unique_ptr<TestWindow> m = OpenDummy();
  ASSERT_TRUE(m);
  MachineState& s = m->state;
  m->handleEvent(KeyDown(SDLK_s, KMOD_LCTRL));
  m->handleEvent(Text("s"));
  Reach(*m);
  ASSERT_TRUE(s.input.holdPending);
  m->handleEvent(KeyDown(SDLK_s, KMOD_LCTRL, true));
  Reach(*m);
  EXPECT_FALSE(s.input.holdReleased) << "the pause key's repeat";
  // All these presses fall within the same hold, so holdReleased being still false afterwards
  // covers the three of them together.
  Press(*m, SDLK_LSHIFT);
  Press(*m, SDLK_CAPSLOCK);
  Press(*m, SDLK_INSERT);
  Reach(*m);
  EXPECT_FALSE(s.input.holdReleased) << "modifiers and lock keys";
  Press(*m, SDLK_PAGEUP);
  Reach(*m);
  EXPECT_FALSE(s.input.holdReleased) << "the window's own keys";
  Press(*m, SDLK_a, "a");
  Reach(*m);
  EXPECT_TRUE(s.input.holdReleased);
  EXPECT_EQ(Show(Typed(s)), "") << "the releasing press is consumed, its text too";

  // A key that types nothing ends a hold as well.
  s.input.holdPending = s.input.holdReleased = false;
  m->handleEvent(KeyDown(SDLK_s, KMOD_LCTRL));
  Reach(*m);
  Press(*m, SDLK_F1);
  Reach(*m);
  EXPECT_TRUE(s.input.holdReleased);
  // With the hold over, a press types again. The b stands alone in the buffer, which shows that F1
  // ended the hold without leaving a key string.
  Press(*m, SDLK_b, "b");
  Reach(*m);
  EXPECT_EQ(Show(Typed(s)), Show({KeyString::Char('b')}));
}

TEST(Window, PageUpAndDownClimbTheSpeedLadderAndReachNoProgram) {
  const std::unique_ptr<TestWindow> m = OpenDummy();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->speed(), 1000u);
  // The starting speed of 1000 lies between two steps of the ladder, so the first press goes to
  // the nearest step above it, 1024, and not to 2000.
  m->handleEvent(KeyDown(SDLK_PAGEUP));
  EXPECT_EQ(m->speed(), 1024u);
  m->handleEvent(KeyDown(SDLK_PAGEDOWN));
  m->handleEvent(KeyDown(SDLK_PAGEDOWN, KMOD_NONE, true));
  EXPECT_EQ(m->speed(), 256u) << "repeats count";
  // More presses than the ladder has steps: doubling from 256 reaches 1,048,576 after 12, the next
  // gives unlimited, and the rest must stay there rather than wrap round.
  for (int i = 0; i < 30; ++i) m->handleEvent(KeyDown(SDLK_PAGEUP));
  EXPECT_EQ(m->speed(), kUnlimitedSpeed);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(m->window())), "Quolbrin (speed max)");
  EXPECT_EQ(m->state.schedule.pollAttention, UINT64_MAX) << "unpaced, the polls are not looked at";
  m->handleEvent(KeyDown(SDLK_PAGEDOWN));
  EXPECT_EQ(m->speed(), 1048576u);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(m->window())), "Quolbrin (speed 1,048,576)");
  // Back at a finite speed the machine has to look at polls again to pace them, so the attention
  // mark must be a real count.
  EXPECT_LT(m->state.schedule.pollAttention, UINT64_MAX);
  EXPECT_EQ(Show(Typed(m->state)), "");
}

TEST(Window, F11TogglesFullscreenOncePerPress) {
  const std::unique_ptr<TestWindow> m = OpenDummy();
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->fullscreen());
  m->handleEvent(KeyDown(SDLK_F11));
  EXPECT_TRUE(m->fullscreen());
  m->handleEvent(KeyDown(SDLK_F11, KMOD_NONE, true));
  m->handleEvent(KeyDown(SDLK_F11, KMOD_NONE, true));
  EXPECT_TRUE(m->fullscreen()) << "key repeat";
  m->handleEvent(KeyUp(SDLK_F11));
  m->handleEvent(KeyDown(SDLK_F11));
  EXPECT_FALSE(m->fullscreen());
  EXPECT_EQ(Show(Typed(m->state)), "");
}

// Works in another folder for the life of the object.
struct InFolder {
  // Read before the constructor's body changes the folder, since member initialisers run first.
  std::filesystem::path before = std::filesystem::current_path();
  explicit InFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
  // The current folder is the whole process's, so it is put back even when a failed ASSERT leaves
  // the scope early.
  ~InFolder() { std::filesystem::current_path(before); }
};

TEST(Window, F12WritesNumberedScreenshotsIntoTheCurrentFolder) {
  support::TempDir dir;
  std::string out;
  {
    // Declared before the window, so the window is destroyed while this folder is still the
    // current one.
    const InFolder there(dir.path);
    const std::unique_ptr<TestWindow> m = OpenDummy();
    ASSERT_TRUE(m);
    testing::internal::CaptureStdout();
    m->handleEvent(KeyDown(SDLK_F12));
    m->handleEvent(KeyDown(SDLK_F12, KMOD_NONE, true));
    m->handleEvent(KeyDown(SDLK_F12));
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Show(Typed(m->state)), "");
  }
  const std::vector<std::string> files = dir.entries();
  // Three key downs make two files, because the held key's repeat takes no picture.
  ASSERT_EQ(files.size(), 2u) << out;
  // Both in one second, or the second in the next.
  for (const std::string& f : files) {
    EXPECT_TRUE(support::IsScreenshotName(f)) << f;
    EXPECT_NE(out.find(f + "\n"), std::string::npos) << out;
  }
}

TEST(Window, TheCloseButtonEndsTheRunAsEndProgramDoes) {
  for (const Uint32 type : {Uint32{SDL_QUIT}, Uint32{SDL_WINDOWEVENT}}) {
    const std::unique_ptr<TestWindow> m = OpenDummy();
    ASSERT_TRUE(m);
    SDL_Event close{};
    close.type = type;
    // SDL_Event is a union. For SDL_QUIT this byte lies beyond the fields that event has, so one
    // setup serves both types.
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    // The event goes through SDL's real queue here instead of handleEvent: the front takes it off
    // the queue first, and then the machine takes in what the front passed on.
    m->front->takeEvents();
    m->machine.takeInput();
    // Starts as a reason other than the expected one, so a run that never sets it fails the check.
    ProgramEnd::Reason how = ProgramEnd::Reason::PoweredOff;
    m->run(&how);
    EXPECT_EQ(how, ProgramEnd::Reason::Ended);
    EXPECT_FALSE(m->state.display.graphicsShown);
  }
}

// A scripted run at full speed; the window must then show exactly the
// composed screen, whole pixels at the scale, black around it.
void ExpectWindowShowsTheScreen(TestWindow& m) {
  m.redraw();
  SDL_Surface* surface = SDL_GetWindowSurface(m.window());
  ASSERT_TRUE(surface);
  // The loop below reads each pixel as one 32-bit word.
  ASSERT_EQ(surface->format->BytesPerPixel, 4);
  std::vector<std::uint32_t> rgb(kScreenWidth * kScreenHeight);
  ComposeScreen(m.state, rgb.data());
  // The largest whole scale that fits both ways. A screen of 640 by 400 in a window of 1400 by 900
  // would get scale 2, with left 60 and top 50.
  const int scale = std::min(surface->w / kScreenWidth, surface->h / kScreenHeight);
  ASSERT_GE(scale, 1);
  const int left = (surface->w - kScreenWidth * scale) / 2, top = (surface->h - kScreenHeight * scale) / 2;
  int wrong = 0;
  for (int y = 0; y < surface->h; ++y) {
    // The pitch counts bytes and may be more than the pixels of a row take up, so the step is made
    // on a byte pointer before the cast.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      // Integer division rounds toward zero: at scale 2 the pixel just left of the picture gives
      // -1 / 2 = 0, a valid column. That is why inside also compares x and y with the picture's
      // edges.
      const int sx = (x - left) / scale, sy = (y - top) / scale;
      const bool inside = x >= left && y >= top && sx < kScreenWidth && sy < kScreenHeight;
      Uint8 r, g, b;
      SDL_GetRGB(row[x], surface->format, &r, &g, &b);
      // Packed as 0xRRGGBB to compare with the composed screen, whatever order the surface's own
      // format keeps the channels in.
      const std::uint32_t shown = static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
      const std::uint32_t expected = inside ? rgb[static_cast<std::size_t>(sy * kScreenWidth + sx)] : 0;
      // Counts every wrong pixel but describes the first five, so that a badly drawn screen does
      // not flood the log.
      if (shown != expected && ++wrong <= 5)
        ADD_FAILURE() << "window pixel (" << x << "," << y << ") shows " << std::hex << shown << ", not " << expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Either way of drawing: the window's own surface, and a renderer asked for
// by name (SDL's software one, which draws into that surface too), the
// program on a thread of its own as in a real run. Each frame hands on only
// what changed.
TEST(WindowThreads, TheWindowShowsTheComposedScreenScaledAndLetterboxed) {
  for (const bool rendered : {false, true}) {
    SCOPED_TRACE(rendered ? "through a renderer" : "on the window's surface");
    // The hint has to be set before the window opens, and it is reset right after, so that it does
    // not reach the windows opened later.
    if (rendered) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowSettings settings;
    settings.speed = kUnlimitedSpeed;
    settings.scale = 2;
    settings.clock = TimeOfDay{12, 0, 0, 0};
    settings.keys = ParseKeyScript("0,@20000,right,@40000,up").keys;
    // The poll limit ends the run, which is why PoweredOff and exactly this count are expected
    // below.
    settings.polls = 600000;
    const std::unique_ptr<TestWindow> m = OpenDummy(settings);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    ASSERT_TRUE(m);
    ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
    RunBeside(*m->front, m->machine, m->link, &how);
    EXPECT_EQ(how, ProgramEnd::Reason::PoweredOff);
    EXPECT_EQ(m->state.schedule.polls, 600000u);
    EXPECT_GT(m->frames(), 0u);
    {
      SCOPED_TRACE("after the run, frame by changed frame");
      ExpectWindowShowsTheScreen(*m);
    }
    // The renderer follows a resize through SDL's own events, which this
    // test does not send.
    if (rendered) continue;
    // A larger window: the picture stays at whole pixels, in the middle.
    SDL_SetWindowSize(m->window(), 1400, 900);
    // The size event is made by hand and passed straight to the front, because nothing takes
    // events from SDL's queue once the run is over.
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    m->handleEvent(resized);
    {
      SCOPED_TRACE("resized");
      ExpectWindowShowsTheScreen(*m);
    }
  }
}

TEST(Window, APauseKeyInTheScriptIsReleasedByTheScriptsNextKey) {
  WindowSettings settings;
  settings.speed = kUnlimitedSpeed;
  settings.clock = TimeOfDay{12, 0, 0, 0};
  // The releasing key's count, 900000, lies far past the limit of 5000 polls. The run can reach
  // that limit only if the key ends the hold at once, without waiting for its own poll.
  settings.keys = ParseKeyScript("0,@1000,ctrl-s,@900000,right").keys;
  settings.polls = 5000;
  const std::unique_ptr<TestWindow> m = OpenDummy(settings);
  ASSERT_TRUE(m);
  ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
  m->run(&how);
  EXPECT_EQ(how, ProgramEnd::Reason::PoweredOff);
  EXPECT_EQ(m->state.schedule.polls, 5000u);
  EXPECT_FALSE(m->state.input.holdPending);
}

TEST(Window, ABreakKeyInTheScriptBreaksTheRun) {
  WindowSettings settings;
  settings.speed = 100000;
  settings.clock = TimeOfDay{12, 0, 0, 0};
  // No poll limit is set in this test, so it is the stop key that has to end the run.
  settings.keys = ParseKeyScript("0,@300,stop").keys;
  const std::unique_ptr<TestWindow> m = OpenDummy(settings);
  ASSERT_TRUE(m);
  ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
  m->run(&how);
  EXPECT_EQ(how, ProgramEnd::Reason::Break);
  EXPECT_GE(m->state.schedule.polls, 300u);
}

}  // namespace

namespace {

using support::FileText;

TEST(Window, F5SavesTheKeysTheProgramGotAndTheWindowsOwnKeysLeaveNothing) {
  support::TempDir dir;
  std::string out;
  {
    const InFolder there(dir.path);
    WindowSettings settings;
    settings.clock = TimeOfDay{12, 34, 56, 78};
    const std::unique_ptr<TestWindow> m = OpenDummy(settings);
    ASSERT_TRUE(m);
    // Everything up to the first Reach comes before any poll and so is saved under @1. Page up and
    // F11 are pressed in between and must leave no gap or entry there.
    Press(*m, SDLK_0, "0");
    Press(*m, SDLK_PAGEUP);
    Press(*m, SDLK_F11);
    Press(*m, SDLK_RIGHT);
    m->handleEvent(KeyDown(SDLK_c, KMOD_LCTRL));
    Reach(*m);
    testing::internal::CaptureStdout();
    Press(*m, SDLK_F5);  // not a key of the program, so not in the file either
    // Reach has left the count at 2, so Tab is saved under @2, after the first file was written.
    Press(*m, SDLK_TAB);
    Reach(*m);
    m->handleEvent(KeyDown(SDLK_F5));
    m->handleEvent(KeyDown(SDLK_F5, KMOD_NONE, true));
    out = testing::internal::GetCapturedStdout();
  }
  std::vector<std::string> files = dir.entries();
  ASSERT_EQ(files.size(), 2u) << out;
  // Shorter names come first, so a name made longer to tell it from another of the same second
  // sorts after it. Names of one length sort by their text.
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  const std::string last = files.back();
  EXPECT_EQ(last.rfind("quolbrin-", 0), 0u) << last;
  EXPECT_EQ(last.substr(last.size() - 5), ".keys");
  EXPECT_EQ(out, files.front() + "\n" + last + "\n") << "each named once; the repeat saves nothing";
  // The later file holds the keys from the start of the run, not just the Tab pressed since the
  // first save.
  EXPECT_EQ(FileText(dir.file(last)),
            "# Quolbrin keys: quolbrin --keys-file FILE replays the run\n"
            "# the clock: --clock 12:34:56.78\n"
            "clock 12:34:56.78\n"
            "@1,0,right,stop\n"
            "@2,0x09\n");
}

}  // namespace

namespace {

TEST(Window, FastUntilRunsUnpacedToItsPollThenAtTheSpeedAsked) {
  WindowSettings settings;
  settings.speed = 200000;
  // The run starts unlimited and changes speed at this poll. The limit of 45000 leaves 5000 polls
  // at the speed asked for, so the change falls well inside the run.
  settings.fastUntil = 40000;
  settings.clock = TimeOfDay{12, 0, 0, 0};
  settings.keys = ParseKeyScript("0").keys;
  settings.polls = 45000;
  const std::unique_ptr<TestWindow> m = OpenDummy(settings);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->speed(), kUnlimitedSpeed);
  EXPECT_EQ(std::string(SDL_GetWindowTitle(m->window())), "Quolbrin (speed max)");
  ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
  m->run(&how);
  EXPECT_EQ(how, ProgramEnd::Reason::PoweredOff);
  EXPECT_EQ(m->speed(), 200000u);
  // The machine changed the speed by itself during the run; the title follows when run() updates
  // the window afterwards.
  EXPECT_EQ(std::string(SDL_GetWindowTitle(m->window())), "Quolbrin (speed 200,000)");
}

}  // namespace
