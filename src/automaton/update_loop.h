#pragma once

struct Program;

// The automaton, forever: pick a random cell, count its live neighbours, make
// it live or dead by the rule window and redraw it, then poll the keys.
[[noreturn]] void RunAutomaton(Program& p);
