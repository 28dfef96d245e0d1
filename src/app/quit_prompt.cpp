#include "app/quit_prompt.h"

#include "app/texts.h"
#include "screen/keyboard.h"
#include "screen/program_run.h"
#include "screen/text.h"

void ConfirmQuit() {
  SetTextCursor(25, 55);
  SetTextColour(28);
  WriteText(kQuitPrompt, false);
  KeyString key;
  do {
    key = PollKey();
    if (key == kKeyEnter) {
      SetTextColour(7);
      EndProgram();
    }
  } while (!(key == kKeyEsc));
  SetTextCursor(25, 55);
  SetTextColour(7);
  WriteText(kQuitEraser, false);
}
