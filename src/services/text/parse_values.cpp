/*
 * Turns whole strings into a count or a time of day, giving nullopt unless every character fits
 * the form and the clock's fields are in range.
 */
#include "services/text/parse_values.h"

#include <charconv>

namespace {

bool ParseDigits(const std::string& text, std::size_t from, std::size_t count, int& value) {
  if (from + count > text.size()) return false;
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::uint64_t> ParseCount(const std::string& text) {
  std::uint64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  // Trailing text, as in "12a", stops from_chars early with ec still clear, so only ptr shows it;
  // a number past 64 bits sets ec.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

std::optional<TimeOfDay> ParseClock(const std::string& text) {
  // The length is settled first because the separators are read at fixed indices.
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  TimeOfDay t;
  if (!ParseDigits(text, 0, 2, t.hour) || text[2] != ':' || !ParseDigits(text, 3, 2, t.minute) || text[5] != ':' ||
      !ParseDigits(text, 6, 2, t.second))
    return std::nullopt;
  if (text.size() == 11 && (text[8] != '.' || !ParseDigits(text, 9, 2, t.hundredths))) return std::nullopt;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}
