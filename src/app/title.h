#pragma once
#include "screen/key_string.h"

struct Program;

// Writes the title's four lines and waits for a key, which it leaves in
// titleKey. The text colour is 7 on return.
void ShowTitle(Program& p, KeyString& titleKey);
