/*
 * Holds the caller in a polling loop until Esc, with p.phase set to QuitPrompt for as long as the
 * wait lasts.
 */
#include "app/quit_prompt.h"

#include "app/program.h"
#include "app/texts.h"
#include "screen/keyboard.h"
#include "screen/program_run.h"
#include "screen/text.h"

void ConfirmQuit(Program& p) {
  p.phase = ProgramPhase::QuitPrompt;
  SetTextCursor(p.machine, 25, 55);
  SetTextColour(p.machine, 28);
  WriteText(p.machine, kQuitPrompt, false);
  KeyString key;
  do {
    key = PollKey(p.machine);
    if (key == kKeyEnter) {
      SetTextColour(p.machine, 7);
      EndProgram(p.machine);
    }
  } while (!(key == kKeyEsc));
  // Same position and width as the prompt, so the six blanks cover it exactly.
  SetTextCursor(p.machine, 25, 55);
  SetTextColour(p.machine, 7);
  WriteText(p.machine, kQuitEraser, false);
  p.phase = ProgramPhase::Board;
}
