#pragma once

struct Program;

// cellApothem and then cellHalfSide from boardRadius, in single precision.
void SetUpGeometry(Program& p);
