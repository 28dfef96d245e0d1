#pragma once
#include <string_view>

#include "screen/key_string.h"

// What a key pressed on the page means, from the DOM's KeyboardEvent: the
// same keys as the window's.
struct PageKey {
  enum class Kind {
    Ignored,     // the browser keeps it: not the program's, not the page's
    Modifier,    // Shift, Control and the like: does not end a hold
    Type,        // a key of the machine's keyboard: `key`
    Break,       // STOP: Pause/Break or Ctrl+C
    Pause,       // Ctrl+S
    Faster,      // PageUp
    Slower,      // PageDown
    Fullscreen,  // F11
    Screenshot,  // F12
    Record,      // F9: starts and stops a recording
  } kind = Kind::Ignored;
  KeyString key;
};

struct DomModifiers {
  bool ctrl = false, alt = false, meta = false;
};

// `key` is KeyboardEvent.key in UTF-8: "ArrowUp", "Enter", "a", "ｱ".
// A character types what TypedKeys makes of it, as in the window; Ctrl with a
// letter is a command, except where AltGr reports Ctrl and Alt together.
PageKey MapDomKey(std::string_view key, DomModifiers modifiers);
