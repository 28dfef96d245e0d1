/*
 * Stores option values through a pointer to an Options member, so one setter can serve several
 * options of the same type. A setter returns its error text, empty on success, and leaves the
 * options untouched when it fails.
 */
#include "services/common/option_values.h"

#include "services/common/printable.h"

std::string SetFlag(bool Options::*field, ParsedCommandLine& p) {
  p.options.*field = true;
  return "";
}

std::string SetFileName(std::optional<std::string> Options::*field, const char* name, ParsedCommandLine& p,
                        const std::string& v) {
  if (v.empty()) return std::string(name) + ": needs a file name";
  p.options.*field = v;
  return "";
}

std::string SetEvery(std::uint64_t Options::*field, const char* name, ParsedCommandLine& p, const std::string& v) {
  const std::optional<std::uint64_t> every = ParseCount(v);
  if (!every || *every < 1) return std::string(name) + ": not a count of polls of at least 1: " + Quoted(v);
  p.options.*field = *every;
  return "";
}

bool TooLarge(const std::string& text, std::uint64_t largest) {
  // Empty text or text with a non-digit is malformed rather than too large, hence false; digits
  // that ParseCount still refuses count as too large.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::optional<std::uint64_t> n = ParseCount(text);
  return !n || *n > largest;
}

std::string TooLargeError(const std::string& option, std::uint64_t largest, const std::string& text) {
  return option + ": too large: at most " + std::to_string(largest) + ": " + Quoted(text);
}
