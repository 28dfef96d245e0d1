#include "host/sdl/sdl_machine.h"

#include <SDL.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#include "host/native/headless_machine.h"
#include "host/screenshot/screenshot.h"
#include "host/native/signals.h"
#include "host/sdl/window_view.h"
#include "screen/compose.h"
#include "screen/failure.h"

namespace {

constexpr std::int64_t kMillisecond = 1000000;
constexpr std::int64_t kSecond = 1000 * kMillisecond;
// How often the events are taken in while the program runs: the break keys
// act within this, also at full speed.
constexpr std::int64_t kEventInterval = 2 * kMillisecond;
// The longest sleep: a signal does not wake SDL's wait for events, and is
// seen at the next wake-up.
constexpr std::int64_t kLongestWait = 100 * kMillisecond;
// A pace fallen further behind than this starts again from now instead of
// catching up in a burst.
constexpr std::int64_t kPaceSlack = 100 * kMillisecond;

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * kSecond + t.tv_nsec;
}

std::uint64_t BlinkMilliseconds(std::int64_t now) { return static_cast<std::uint64_t>(now / kMillisecond); }

bool BlinkingTextShown(const MachineState& state) {
  for (const auto& row : state.text)
    for (const TextCell& cell : row)
      if (cell.attribute & 16) return true;
  return false;
}

// SDL counts a software OpenGL (Mesa's llvmpipe, as under Xvfb or in a
// virtual machine) as accelerated; its name tells.
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  void* address = SDL_GL_GetProcAddress("glGetString");
  if (!address) return false;
  GetString getString = nullptr;
  std::memcpy(&getString, &address, sizeof getString);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, software)) return true;
  return false;
}

std::string WindowTitle(std::uint64_t speed) { return "Quolbrin (speed " + SpeedText(speed) + ")"; }

// The keys that a hold's releasing press must not be: the modifiers and the
// lock keys.
bool IsModifierKey(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_LGUI: case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE: case SDL_SCANCODE_CAPSLOCK: case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK: case SDL_SCANCODE_INSERT: case SDL_SCANCODE_LANG1: case SDL_SCANCODE_LANG2:
    case SDL_SCANCODE_LANG3: case SDL_SCANCODE_LANG4: case SDL_SCANCODE_LANG5:
      return true;
    default:
      return false;
  }
}

// The keys that text input does not type.
KeyString KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_ESCAPE: return kKeyEsc;
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_BACKSPACE: return KeyString::Char(8);
    case SDLK_TAB: return KeyString::Char(9);
    default: return KeyString{};
  }
}

// The length of the UTF-8 sequence that starts with `lead`; 1 for a stray
// byte, which is then skipped on its own.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::unique_ptr<SdlMachine> SdlMachine::Open(WindowSettings settings, std::string& error) {
  // The signals are the host's own (the break key, the end of the run); SDL
  // would make them a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Left to itself SDL falls back to a window that nobody sees; unless asked
  // for another, only the displays that the environment names, and the
  // console's.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool named = (x11 && *x11) || (wayland && *wayland);
  if (!SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
    std::string drivers;
    if (x11 && *x11) drivers += "x11,";
    if (wayland && *wayland) drivers += "wayland,";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = named ? SDL_GetError() : std::string("no display, DISPLAY is not set (") + SDL_GetError() + ")";
    SDL_Quit();
    return nullptr;
  }
  const int scale = settings.scale;
  std::unique_ptr<SdlMachine> m(new SdlMachine(std::move(settings)));
  if (!m->openWindow(scale, error)) return nullptr;
  return m;
}

SdlMachine::SdlMachine(WindowSettings settings)
    : Machine(settings.sixteenColour),
      script_{std::move(settings.keys), settings.polls, 0},
      clock_(settings.clock),
      speed_(settings.speed),
      fourByThree_(settings.fourByThree),
      fullscreen_(settings.fullscreen),
      toShiftJis_(iconv_open("CP932", "UTF-8")) {
  pollsPerVisit_ = PollsPerVisit(speed_);
  TypeDueKeys(script_, state, 0);
  restartPace();
  aim();
}

SdlMachine::~SdlMachine() {
  if (toShiftJis_ != kNoConverter) iconv_close(toShiftJis_);
  if (source_) SDL_FreeSurface(source_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlMachine::createWindow(int scale, std::string& error) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(WindowTitle(speed_).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kWindowWidth * scale, WindowHeight(fourByThree_) * scale, flags);
  if (!window_) error = SDL_GetError();
  return window_ != nullptr;
}

bool SdlMachine::openWindow(int scale, std::string& error) {
  if (scale == 0) {
    SDL_Rect usable{};
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? DefaultScale(usable.w, usable.h, fourByThree_) : 1;
  }
  if (!createWindow(scale, error)) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  // A renderer asked for by name (SDL_RENDER_DRIVER) is kept whatever it costs.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!renderer_ || (!chosen && RendersInSoftware(renderer_))) {
    // Without a graphics card SDL's renderers draw the whole window through
    // a software OpenGL, at a cost of several times the program's own work;
    // the window's plain surface takes only the rows that changed. The
    // window is made anew, without the OpenGL visual.
    if (renderer_) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      if (!createWindow(scale, error)) return false;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_)) {
      source_ = SDL_CreateRGBSurfaceWithFormatFrom(frame_.data(), kScreenWidth, kScreenHeight, 32, kScreenWidth * 4,
                                                   SDL_PIXELFORMAT_RGB888);
      if (!source_) {
        error = SDL_GetError();
        return false;
      }
    } else {
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
  }
  if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    if (!texture_) {
      error = SDL_GetError();
      return false;
    }
  }
  int refresh = 60;
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) refresh = mode.refresh_rate;
  frameInterval_ = kSecond / refresh;
  SDL_StartTextInput();
  // The mouse means nothing to the program; its motion would only wake the
  // waits.
  for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL})
    SDL_EventState(type, SDL_IGNORE);
  present(Now());
  restartPace();
  return true;
}

// The poll at which the machine looks in next: the script's, and while
// paced, the next visit's.
void SdlMachine::aim() {
  std::uint64_t at = NextScriptPoll(script_);
  if (speed_ != kUnlimitedSpeed && state.polls + pollsPerVisit_ < at) at = state.polls + pollsPerVisit_;
  state.pollAttention = at;
}

void SdlMachine::keyboardPolled() {
  if (PastPollLimit(script_, state)) {
    --state.polls;  // that poll was never answered
    throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  TypeDueKeys(script_, state, state.polls - 1);
  if (speed_ == kUnlimitedSpeed) {
    visit(Now());
  } else if (idle_.waiting(state, script_)) {
    idle();
  } else {
    pace(Now());
  }
  aim();
}

// Unpaced, the polls come too fast to be looked at one by one: the visits
// every kServiceInterval steps tell the waiting instead.
void SdlMachine::service() {
  DeliverSignals(state);
  if (speed_ == kUnlimitedSpeed && idle_.waiting(state, script_)) {
    idle();
  } else {
    visit(Now());
  }
}

void SdlMachine::waitForKey() {
  DeliverSignals(state);
  takeEvents();
  if (state.holdReleased || state.breakPending || state.endRequested) return;
  if (KeysLeft(script_)) {
    // The polls stand still during the hold: the script goes on at once.
    TypeNextKey(script_, state);
    aim();
    return;
  }
  waitForEvent();
}

TimeOfDay SdlMachine::timeOfDay() { return clock_ ? *clock_ : RealTimeOfDay(); }

void SdlMachine::idle() {
  waitForEvent();
  DeliverSignals(state);
}

// Sleeps until an event comes or the blinking text turns, then takes the
// events in. The pace starts again afterwards, so that the wait is not made
// up for.
void SdlMachine::waitForEvent() {
  std::int64_t now = Now();
  if (framePending(now)) present(now);
  std::int64_t timeout = kLongestWait / kMillisecond;
  if (BlinkingTextShown(state)) {
    const std::uint64_t untilTurn = kBlinkHalfPeriodMilliseconds - BlinkMilliseconds(now) % kBlinkHalfPeriodMilliseconds;
    timeout = std::min(timeout, static_cast<std::int64_t>(untilTurn) + 1);
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout))) handleEvent(event);
  takeEvents();
  now = Now();
  if (framePending(now)) present(now);
  restartPace();
}

void SdlMachine::pace(std::int64_t now) {
  const auto ahead = static_cast<double>(state.polls - paceFromPolls_) * static_cast<double>(kSecond) /
                     static_cast<double>(speed_);
  std::int64_t due = paceFrom_ + static_cast<std::int64_t>(ahead);
  if (now - due > kPaceSlack) {
    restartPace();
    due = now;
  }
  for (;;) {
    visit(now);
    // A break, pause or end typed during the wait acts at once.
    if (now >= due || state.breakPending || state.holdPending || state.endRequested) break;
    sleepUntil(framePending(now) ? std::min(due, nextFrame_) : due);
    now = Now();
  }
}

void SdlMachine::restartPace() {
  paceFrom_ = Now();
  paceFromPolls_ = state.polls;
}

void SdlMachine::visit(std::int64_t now) {
  DeliverSignals(state);
  if (now >= nextEvents_) takeEvents();
  if (now >= nextFrame_ && framePending(now)) present(now);
}

void SdlMachine::takeEvents() {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event);
  nextEvents_ = Now() + kEventInterval;
}

void SdlMachine::sleepUntil(std::int64_t deadline) {
  const std::int64_t left = std::min(deadline - Now(), kLongestWait);
  if (left <= 0) return;
  if (left >= kMillisecond) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / kMillisecond))) {
      handleEvent(event);
      takeEvents();
    }
  } else {
    const timespec pause{0, static_cast<long>(left)};
    nanosleep(&pause, nullptr);
  }
}

bool SdlMachine::framePending(std::int64_t now) {
  if (state.changes != shownChanges_ || exposed_) return true;
  const BlinkPhase blink = BlinkPhaseAt(BlinkMilliseconds(now));
  if (blink == shownBlink_) return false;
  if (BlinkingTextShown(state)) return true;
  shownBlink_ = blink;  // nothing blinks: the turn shows nothing new
  return false;
}

void SdlMachine::present(std::int64_t now) {
  ComposeScreen(state, frame_.data(), BlinkPhaseAt(BlinkMilliseconds(now)));
  const bool drawn = renderer_ ? presentRendered() : presentSurface();
  if (drawn) ++frames_;
  shownChanges_ = state.changes;
  shownBlink_ = BlinkPhaseAt(BlinkMilliseconds(now));
  exposed_ = false;
  // A steady cadence while the visits come often; after a quiet spell the
  // next frame may follow soon.
  nextFrame_ = std::max(nextFrame_ + frameInterval_, now + frameInterval_ / 2);
}

void SdlMachine::redraw() { present(Now()); }

bool SdlMachine::presentRendered() {
  SDL_UpdateTexture(texture_, nullptr, frame_.data(), kScreenWidth * 4);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureRect r = FitPicture(width, height, fourByThree_);
  const SDL_Rect target{r.x, r.y, r.width, r.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  return true;
}

// Draws the rows that differ from the frame shown last, in bands of nearby
// rows, and hands only those to the window system. The whole window after
// it was uncovered or resized, and whenever the scale is not whole.
bool SdlMachine::presentSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  const PictureRect r = FitPicture(surface->w, surface->h, fourByThree_);
  const int scale = r.width / kScreenWidth;
  const bool whole = exposed_ || surface != drawnSurface_ || surface->w != drawnWidth_ ||
                     surface->h != drawnHeight_ || fourByThree_ || scale * kScreenWidth != r.width;
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect from{0, 0, kScreenWidth, kScreenHeight};
    SDL_Rect to{r.x, r.y, r.width, r.height};
    SDL_BlitScaled(source_, &from, surface, &to);
    SDL_UpdateWindowSurface(window_);
    shown_ = frame_;
    drawnSurface_ = surface;
    drawnWidth_ = surface->w;
    drawnHeight_ = surface->h;
    return true;
  }
  // Rows this close together go into one band: fewer, larger updates.
  constexpr int kBandGap = 8;
  constexpr int kMostBands = 64;
  SDL_Rect bands[kMostBands];
  int count = 0;
  auto row = [](std::vector<std::uint32_t>& frame, int y) { return frame.data() + y * kScreenWidth; };
  auto rowChanged = [&](int y) { return std::memcmp(row(frame_, y), row(shown_, y), kScreenWidth * 4) != 0; };
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!rowChanged(y)) continue;
    int left = kScreenWidth, right = -1, last = y;
    for (int z = y; z < kScreenHeight && (z - last < kBandGap || count == kMostBands - 1); ++z) {
      if (z != y && !rowChanged(z)) continue;
      const std::uint32_t* a = row(frame_, z);
      const std::uint32_t* b = row(shown_, z);
      int x = 0;
      while (a[x] == b[x]) ++x;
      left = std::min(left, x);
      x = kScreenWidth - 1;
      while (a[x] == b[x]) --x;
      right = std::max(right, x);
      std::memcpy(row(shown_, z), a, kScreenWidth * 4);
      last = z;
    }
    SDL_Rect from{left, y, right - left + 1, last - y + 1};
    SDL_Rect to{r.x + left * scale, r.y + y * scale, from.w * scale, from.h * scale};
    SDL_BlitScaled(source_, &from, surface, &to);
    bands[count++] = to;
    y = last;
  }
  if (count == 0) return false;
  SDL_UpdateWindowSurfaceRects(window_, bands, count);
  return true;
}

void SdlMachine::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestEnd(state);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        RequestEnd(state);
      } else {
        exposed_ = true;
      }
      break;
    case SDL_KEYDOWN: keyDown(event.key); break;
    case SDL_KEYUP: dropText_ = false; break;
    case SDL_TEXTINPUT: textTyped(event.text.text); break;
    default: break;
  }
}

void SdlMachine::keyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode code = key.keysym.sym;
  const bool repeat = key.repeat != 0;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  dropText_ = false;
  // The window's own keys never reach the program.
  switch (code) {
    case SDLK_F11:
      if (!repeat) toggleFullscreen();
      return;
    case SDLK_F12:
      if (!repeat) takeScreenshot();
      return;
    case SDLK_PAGEUP: setSpeed(FasterSpeed(speed_)); return;
    case SDLK_PAGEDOWN: setSpeed(SlowerSpeed(speed_)); return;
    default: break;
  }
  if (code == SDLK_PAUSE || key.keysym.scancode == SDL_SCANCODE_PAUSE || (ctrl && code == SDLK_c)) {
    TypeBreak(state);
    dropText_ = true;
    return;
  }
  if (ctrl && code == SDLK_s) {
    if (!repeat) TypePause(state);
    dropText_ = true;
    return;
  }
  if (state.holdPending && !state.holdReleased) {
    // Whatever key ends the hold is consumed, also one that types nothing.
    if (!repeat && !IsModifierKey(key.keysym.scancode)) {
      TypeKey(state, KeyString{});
      dropText_ = true;
    }
    return;
  }
  const KeyString typed = KeyOf(code);
  if (!typed.empty()) TypeKey(state, typed);
}

void SdlMachine::textTyped(const char* utf8) {
  if (dropText_) {
    dropText_ = false;
    return;
  }
  // Ctrl with a letter is a command, not a character; AltGr reports Ctrl and
  // Alt together on some systems and does type.
  const SDL_Keymod mod = SDL_GetModState();
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) return;
  const std::size_t length = std::strlen(utf8);
  for (std::size_t i = 0; i < length;) {
    const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), length - i);
    char in[4];
    std::memcpy(in, utf8 + i, n);
    i += n;
    if (n == 1) {
      const auto c = static_cast<unsigned char>(in[0]);
      if (c >= ' ' && c < 0x7F) TypeKey(state, KeyString::Char(c));
      continue;
    }
    if (toShiftJis_ == kNoConverter) continue;
    // The machine's own characters: half-width kana as one byte, the rest
    // of Shift-JIS as two; what it lacks types nothing.
    char out[4];
    char* from = in;
    char* to = out;
    std::size_t fromLeft = n, toLeft = sizeof out;
    iconv(toShiftJis_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toShiftJis_, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) continue;
    const std::size_t bytes = sizeof out - toLeft;
    const auto b0 = static_cast<std::uint8_t>(out[0]), b1 = static_cast<std::uint8_t>(out[1]);
    if (bytes == 1 && b0 >= 0xA1 && b0 <= 0xDF) TypeKey(state, KeyString::Char(b0));
    if (bytes == 2) TypeKey(state, KeyString{2, {b0, b1}});
  }
}

void SdlMachine::setSpeed(std::uint64_t speed) {
  speed_ = speed;
  pollsPerVisit_ = PollsPerVisit(speed_);
  idle_.look(state);
  restartPace();
  aim();
  SDL_SetWindowTitle(window_, WindowTitle(speed_).c_str());
}

void SdlMachine::toggleFullscreen() {
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = !fullscreen_;
  exposed_ = true;
}

void SdlMachine::takeScreenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string base = ScreenshotName(local);
  // Two in one second: the later one gets a number instead of replacing.
  std::string name = base;
  struct stat existing{};
  for (int n = 2; stat(name.c_str(), &existing) == 0; ++n)
    name = base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
  std::string error;
  if (WriteScreenshot(state, name, error)) {
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "quolbrin: cannot write the screenshot '%s': %s\n", name.c_str(), error.c_str());
  }
}
