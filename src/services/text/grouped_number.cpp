/*
 * Inserts commas while copying the digits from left to right.
 */
#include "services/text/grouped_number.h"

std::string GroupedNumber(std::uint64_t n) {
  std::string digits = std::to_string(n), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 1234, three digits remain at i = 1, so the comma precedes the 2.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}
