#pragma once

// The window's keys: what is left of the key press just taken. SDL reports
// a press and the text it types as two events; a press with a meaning of
// its own (the break and pause keys, a hold's releasing key) drops the text.
struct WindowKeys {
  bool dropText = false;
};
