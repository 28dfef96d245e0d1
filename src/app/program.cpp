/*
 * Registers each program on its machine; destruction clears only its own registration.
 */
#include "app/program.h"

Program::Program(Machine& on) : machine(on) {
  fillSeeds.reserve(4096);
  on.loadedProgram = this;
}

Program::~Program() {
  if (machine.loadedProgram == this) machine.loadedProgram = nullptr;
}
