#include "host/window/sdl_keys.h"

#include <SDL.h>

#include <cstdio>

#include "host/window/sdl_front.h"
#include "host/window/sdl_window.h"
#include "host/window/window_view.h"
#include "services/keys/typed_text.h"
#include "services/pace/speed.h"
#include "services/record/streamed_file.h"
#include "services/screenshot/screenshot.h"
#include "services/text/file_message.h"

namespace {

// The keys that a hold's releasing press must not be: the modifiers and the
// lock keys.
bool IsModifierKey(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_LANG1:
    case SDL_SCANCODE_LANG2:
    case SDL_SCANCODE_LANG3:
    case SDL_SCANCODE_LANG4:
    case SDL_SCANCODE_LANG5: return true;
    default: return false;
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
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_BACKSPACE: return KeyString::Char(8);
    case SDLK_TAB: return KeyString::Char(9);
    default: return KeyString{};
  }
}

}  // namespace

void SdlFront::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: requestEnd(); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        requestEnd();
      } else {
        picture_.presenter.exposed = true;
      }
      break;
    case SDL_KEYDOWN: keyDown(event.key); break;
    case SDL_KEYUP: keys_.dropText = false; break;
    case SDL_TEXTINPUT: textTyped(event.text.text); break;
    default: break;
  }
}

void SdlFront::send(WindowInput::Kind kind, KeyString key) {
  if (kind == WindowInput::Kind::Break || kind == WindowInput::Kind::End) stopSent_ = true;
  link_.send(WindowInput{kind, key, 0});
}

void SdlFront::requestEnd() { send(WindowInput::Kind::End); }

void SdlFront::keyDown(const SDL_KeyboardEvent& key) {
  const SDL_Keycode code = key.keysym.sym;
  const bool repeat = key.repeat != 0;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  keys_.dropText = false;
  // The window's own keys never reach the program.
  switch (code) {
    case SDLK_F11:
      // None once the run is to end or break off: a storm of presses
      // would otherwise keep it waiting on the window system.
      if (!repeat && !stopSent_ && !link_.stopping()) toggleFullscreen();
      return;
    case SDLK_F12:
      if (!repeat) takeScreenshot();
      return;
    case SDLK_F9:
      if (!repeat) send(WindowInput::Kind::Record);
      return;
    case SDLK_F5:
      if (!repeat) send(WindowInput::Kind::SaveKeys);
      return;
    case SDLK_PAGEUP: setSpeed(FasterSpeed(speed_)); return;
    case SDLK_PAGEDOWN: setSpeed(SlowerSpeed(speed_)); return;
    default: break;
  }
  if (code == SDLK_PAUSE || key.keysym.scancode == SDL_SCANCODE_PAUSE || (ctrl && code == SDLK_c)) {
    send(WindowInput::Kind::Break);
    keys_.dropText = true;
    return;
  }
  if (ctrl && code == SDLK_s) {
    if (!repeat) send(WindowInput::Kind::Pause);
    keys_.dropText = true;
    return;
  }
  if (link_.holdWaiting()) {
    // Whatever key ends the hold is consumed, also one that types nothing.
    if (!repeat && !IsModifierKey(key.keysym.scancode)) {
      send(WindowInput::Kind::Key, KeyString{});
      keys_.dropText = true;
    }
    return;
  }
  const KeyString typed = KeyOf(code);
  if (!typed.empty()) send(WindowInput::Kind::Key, typed);
}

void SdlFront::textTyped(const char* utf8) {
  if (keys_.dropText) {
    keys_.dropText = false;
    return;
  }
  // Ctrl with a letter is a command, not a character; AltGr reports Ctrl and
  // Alt together on some systems and does type.
  const SDL_Keymod mod = SDL_GetModState();
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) return;
  for (const KeyString& key : TypedKeys(utf8)) send(WindowInput::Kind::Key, key);
}

// Shown at once; the program's thread takes it at its next look.
void SdlFront::setSpeed(std::uint64_t speed) {
  speed_ = speed;
  ++speedsSent_;
  link_.send(WindowInput{WindowInput::Kind::Speed, {}, speed});
  showTitle();
}

void SdlFront::toggleFullscreen() {
  picture_.presenter.exposed = true;
  ToggleFullscreen(window_);
}

// The screen as the window shows it.
void SdlFront::takeScreenshot() {
  const std::string name = FreeDatedName(".png");
  std::string error;
  if (WriteScreenshot(shown_, name, error, screenshotCrop_)) {
    std::fprintf(ProgramLines(), "%s\n", name.c_str());
    std::fflush(ProgramLines());
  } else {
    SayCannot("quolbrin", "write", FileNamed("screenshot", name), error);
  }
}
