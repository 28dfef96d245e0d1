#include "app/title.h"

#include "app/texts.h"
#include "screen/keyboard.h"
#include "screen/text.h"

void ShowTitle(KeyString& titleKey) {
  SetTextCursor(10, 16);
  SetTextColour(7);
  WriteText(kTitleLine, true);
  SetTextCursor(13, 16);
  WriteText(kCreditLine, true);
  SetTextCursor(19, 16);
  WriteText(kSubtitleLine, true);
  SetTextColour(28);
  SetTextCursor(16, 33);
  WriteText(kHitAnyKey, true);
  // Back to white: the frame's lines are drawn in this colour next.
  SetTextColour(7);
  do {
    titleKey = PollKey();
  } while (titleKey.empty());
}
