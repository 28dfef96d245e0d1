/*
 * Turns the text given to an option into a typed field, or into an error that starts with the
 * option's name. The setters for names and counts check first and write last, so a refused value
 * leaves their field as it was. Output names share one check, and the number helpers return a
 * result without writing a field, for callers that add bounds or wording of their own.
 */
#include "services/options/option_values.h"

#include <cstdlib>

#include "services/text/printable.h"

std::string SetFlag(bool& field) {
  field = true;
  return "";
}

std::string SetFileName(std::optional<std::string>& field, const char* name, const std::string& v) {
  if (v.empty()) return std::string(name) + ": needs a file name";
  field = v;
  return "";
}

std::string OutputNameError(const std::string& option, const std::string& path) {
  if (path.empty()) return option + ": needs a file name";
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // base.
  const std::string base = path.substr(path.find_last_of('/') + 1);
  // "dir/.gif" has no second dot and is refused; ".a.gif" has one and passes. ".." needs its own
  // test because its second dot would let it through.
  if (base == "." || base == ".." || (base.size() > 1 && base[0] == '.' && base.find('.', 1) == std::string::npos))
    return option + ": needs a file name, not only an extension: " + Quoted(path);
  return "";
}

std::string SetOutputName(std::optional<std::string>& field, const char* name, const std::string& v) {
  if (std::string error = OutputNameError(name, v); !error.empty()) return error;
  field = v;
  return "";
}

std::string SetEvery(std::uint64_t& field, const char* name, const std::string& v) {
  const std::optional<std::uint64_t> every = ParseCount(v);
  if (!every || *every < 1) return std::string(name) + ": not a count of polls of at least 1: " + Quoted(v);
  field = *every;
  return "";
}

std::string SetGifName(std::optional<std::string>& field, const char* name, const std::string& v) {
  if (std::string error = OutputNameError(name, v); !error.empty()) return error;
  const auto dot = v.rfind('.');
  std::string ext = dot == std::string::npos ? "" : v.substr(dot);
  // Lowers the copy for the comparison; the field keeps the name as typed, so "Run.GIF" is
  // accepted and stored unchanged.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (v != "-" && ext != ".gif")
    return std::string(name) + ": records GIF only (FILE.gif, or - for standard output), not " + Quoted(v);
  field = v;
  return "";
}

std::string SetCrop(ScreenCrop& field, const char* name, const std::string& v) {
  if (ParseScreenCrop(v.c_str(), field)) return "";
  return std::string(name) + ": not board or screen: " + Quoted(v);
}

std::optional<double> ParsePositiveDecimal(const std::string& text, double largest) {
  // Letting through digits and one dot keeps out the signs, exponents, hex, "inf" and "nan" that
  // strtod would accept.
  if (text.empty() || text.size() > 32 || text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find('.') != text.rfind('.') || text == ".")
    return std::nullopt;
  const double value = std::strtod(text.c_str(), nullptr);
  if (!(value > 0) || value > largest) return std::nullopt;
  return value;
}

bool TooLarge(const std::string& text, std::uint64_t largest) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::optional<std::uint64_t> n = ParseCount(text);
  // Digits that ParseCount gives no number for count as too large, not as malformed.
  return !n || *n > largest;
}

std::string TooLargeError(const std::string& option, std::uint64_t largest, const std::string& text) {
  return option + ": too large: at most " + std::to_string(largest) + ": " + Quoted(text);
}
