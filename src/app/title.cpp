/*
 * Writes the title at fixed text positions, then blocks on the keyboard.
 */
#include "app/title.h"

#include "app/program.h"
#include "app/texts.h"
#include "screen/keyboard.h"
#include "screen/text.h"

void ShowTitle(Program& p, KeyString& titleKey) {
  SetTextCursor(p.machine, 10, 16);
  SetTextColour(p.machine, 7);
  WriteText(p.machine, kTitleLine, true);
  SetTextCursor(p.machine, 13, 16);
  WriteText(p.machine, kCreditLine, true);
  SetTextCursor(p.machine, 19, 16);
  WriteText(p.machine, kSubtitleLine, true);
  SetTextColour(p.machine, 28);
  SetTextCursor(p.machine, 16, 33);
  WriteText(p.machine, kHitAnyKey, true);
  // Back to white: the frame's lines are drawn in this colour next.
  SetTextColour(p.machine, 7);
  // Polling comes before the test, so whatever titleKey held on entry is overwritten and never
  // taken for the key pressed.
  do {
    titleKey = PollKey(p.machine);
  } while (titleKey.empty());
}
