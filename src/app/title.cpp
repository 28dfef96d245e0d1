#include "app/title.h"

#include "app/program.h"
#include "app/texts.h"
#include "screen/keyboard.h"
#include "screen/text.h"

void ShowTitle(Program& p, KeyString& titleKey) {
  SetTextCursor(p, 10, 16);
  SetTextColour(p, 7);
  WriteText(p, kTitleLine, true);
  SetTextCursor(p, 13, 16);
  WriteText(p, kCreditLine, true);
  SetTextCursor(p, 19, 16);
  WriteText(p, kSubtitleLine, true);
  SetTextColour(p, 28);
  SetTextCursor(p, 16, 33);
  WriteText(p, kHitAnyKey, true);
  // Back to white: the frame's lines are drawn in this colour next.
  SetTextColour(p, 7);
  do {
    titleKey = PollKey(p);
  } while (titleKey.empty());
}
