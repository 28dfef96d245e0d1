#pragma once
#include <cstdint>

#include "app/program.h"
#include "screen/failure.h"
#include "screen/key_string.h"
#include "screen/machine.h"

// The entry point: loads the program afresh into `program` and runs it on
// its machine to its end, which leaves the phase Ended. Every end (Enter at
// the prompt, the break key, a failure, the machine powering off) returns 0
// here; `how` learns which it was. The program's state stays readable after.
int RunProgram(Program& program, ProgramEnd::Reason* how = nullptr);
// The same with a program of its own, which is gone when it returns: for a
// caller that reads nothing of the program once the run has ended.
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
StartupStep HandleFailure(Program& p, const Failure& failure, StartupStep step);
