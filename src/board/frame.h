#pragma once

struct Program;

// Clears the text window and draws the frame: two hexagonal outlines around
// the cells, the band between them filled in colour 7.
void DrawBoard(Program& p);
