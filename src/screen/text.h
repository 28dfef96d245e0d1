#pragma once
#include <cstdint>
#include <string_view>

#include "screen/machine.h"

enum class ClearWhat { Whole, TextWindow };

// Whole: text rows 1-25 blanked, graphics plane cleared to colour 0.
// TextWindow: rows 1-24 blanked; row 25 and the graphics untouched.
// Either way the cursor goes to row 1, column 1.
void ClearScreen(Machine& m, ClearWhat what);

// Row 1-25, column 1-80; anything else fails with code 5.
void SetTextCursor(Machine& m, std::int16_t row, std::int16_t column);

// 0-31: colour in the low three bits, +8 reverse, +16 blink; anything else
// fails with code 5. Also becomes the graphics foreground colour.
void SetTextColour(Machine& m, std::int16_t value);

// Writes Shift-JIS bytes from the cursor on in the text colour and leaves the
// cursor after them; after column 80 it stands at column 81 until the next
// character, which goes on at column 1 of the next row (a double-byte
// character that would not fit in column 80 goes there at once). Ending the
// line moves the cursor to column 1 of the next row; from row 24 the text
// window (rows 1-24) scrolls up one row instead, and row 25, below it, starts
// again at its own column 1. A byte sequence that is not Shift-JIS writes
// kReplacementCode in one cell per bad byte.
void WriteText(Machine& m, std::string_view text, bool endLine);

// WriteText without the break-key check, for the break itself.
void PutText(Machine& m, std::string_view text, bool endLine);
