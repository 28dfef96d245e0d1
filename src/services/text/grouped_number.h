#pragma once
#include <cstdint>
#include <string>

// 6292023 as "6,292,023", as the status line, the fate for a person and the
// study's figures show counts.
std::string GroupedNumber(std::uint64_t n);
