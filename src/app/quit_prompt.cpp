/*
 * Polls until Enter or Esc, ignoring other keys, with the phase at QuitPrompt meanwhile.
 */
#include "app/quit_prompt.h"

#include "app/program.h"
#include "app/texts.h"
#include "screen/keyboard.h"
#include "screen/program_run.h"
#include "screen/text.h"

void ConfirmQuit(Program& p) {
  p.phase = ProgramPhase::QuitPrompt;
  SetTextCursor(p, 25, 55);
  SetTextColour(p, 28);
  WriteText(p, kQuitPrompt, false);
  KeyString key;
  do {
    key = PollKey(p);
    if (key == kKeyEnter) {
      SetTextColour(p, 7);
      // The phase is still QuitPrompt here, so RunProgram records that in `endedIn`.
      EndProgram(p);
    }
  } while (!(key == kKeyEsc));
  SetTextCursor(p, 25, 55);
  SetTextColour(p, 7);
  WriteText(p, kQuitEraser, false);
  p.phase = ProgramPhase::Board;
}
