#pragma once
#include <string>
#include <string_view>

// The text as one readable line: bytes that a terminal would not show as
// themselves, such as a newline, become \xNN.
std::string Printable(std::string_view text);
