#pragma once

struct Program;

// Shows "終了？" in the bottom row and waits: Enter ends the program, Esc
// erases the prompt and returns.
void ConfirmQuit(Program& p);
