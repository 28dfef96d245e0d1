#pragma once
#include <cstdint>

#include "screen/failure.h"
#include "screen/key_string.h"
#include "screen/machine.h"

// The program-wide values of the start-up.
extern KeyString titleKey;
extern std::int16_t paletteTable[16];

// The entry point: loads the program onto the machine and runs it to its end.
// Every end (Enter at the prompt, the break key, a failure, the machine
// powering off) returns 0 here; `how` learns which it was.
int RunProgram(Machine& on, ProgramEnd::Reason* how = nullptr);

void InitPalette(std::int16_t (&table)[16]);

// The steps of the start-up, in order; a failure is judged by the step it
// arose in.
enum class StartupStep : std::int16_t {
  ClearScreen = 1,
  SeedRandom,
  RegisterHandler,
  InitPalette,
  PaletteSetUp,
  Title,
  BoardSize,
  Geometry,
  CreateGrid,
  DrawBoard,
  SeedCentre,
  RunAutomaton,
};

// Given the step a failure arose in: the 8-colour fallback for the palette
// set-up, after which the flow goes on at the title (the step returned);
// EndProgram for any other step.
StartupStep HandleFailure(const Failure& failure, StartupStep step);
