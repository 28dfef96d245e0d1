#pragma once
// What the keys the program has read must have done, as its user knows it:
// the title's choice of board, the rule window and the quit prompt. The key
// storms and the whole-program fuzz target hold the program to it.
#include <cstdint>

#include "screen/key_string.h"

namespace support {

enum class Mode { Title, Board, Prompt, Ended };

struct UserModel {
  Mode mode = Mode::Title;
  int low = 1, high = 2;
  std::int16_t radius = 0;

  // False for a key read after Enter ended the run, which no key can be.
  bool read(const KeyString& k) {
    switch (mode) {
      case Mode::Title:
        radius = k == KeyString::Char('0') ? 30 : 18;
        mode = Mode::Board;
        break;
      case Mode::Board:
        if (k == kKeyRight && high < 6)
          ++low, ++high;
        else if (k == kKeyLeft && low > 1)
          --low, --high;
        else if (k == kKeyUp && high < 6)
          ++high;
        else if (k == kKeyDown && high > low)
          --high;
        else if (k == kKeyEsc)
          mode = Mode::Prompt;
        break;
      case Mode::Prompt:
        if (k == kKeyEnter)
          mode = Mode::Ended;
        else if (k == kKeyEsc)
          mode = Mode::Board;
        break;
      case Mode::Ended: return false;
    }
    return true;
  }
};

}  // namespace support
