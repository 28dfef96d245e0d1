#pragma once

// Switches the graphics display off, shows the function-key labels and the
// text cursor again and ends the program with exit status 0. Never returns.
[[noreturn]] void EndProgram();

// The break key: writes "*Break*" at the cursor and ends as EndProgram does.
[[noreturn]] void BreakProgram();
