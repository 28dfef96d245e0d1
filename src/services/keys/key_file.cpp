#include "services/keys/key_file.h"

#include <cstdint>

#include "services/text/line_reader.h"
#include "services/text/parse_values.h"
#include "services/text/printable.h"

namespace {

// 64 MiB holds some nine million keys as saved files write them; the
// longest line is far beyond the lines KeyFileText writes.
constexpr LineLimits kKeyFileLimits{64u << 20, 1u << 20, "64 MiB", "a key file"};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A key file read so far: the keys and settings of its lines, and the count
// the next key is typed at.
struct KeyFileParse {
  KeyScriptResult result;
  std::uint64_t at = 0;
};

// Reads line `lineNumber` (from 1, without its line end) into `parse`; false
// with the error in parse.result, which then holds nothing else, when it is
// not one.
bool ParseKeyFileLine(KeyFileParse& parse, std::string_view line, std::size_t lineNumber) {
  KeyScriptResult& result = parse.result;
  // Every token before a bad one is ASCII, so bytes and characters agree.
  auto fail = [&](std::size_t column, const std::string& error) {
    result.keys.clear();
    result.clock.reset();
    result.eightColour = false;
    result.error = "line " + std::to_string(lineNumber) + ", column " + std::to_string(column + 1) + ": " + error;
    return false;
  };
  std::string_view content = line.substr(0, line.find('#'));
  while (!content.empty() && Blank(content.back())) content.remove_suffix(1);
  // A comma that ends the line stands before the line end, which
  // separates the tokens anyway.
  if (!content.empty() && content.back() == ',') content.remove_suffix(1);
  std::size_t from = 0;
  while (from < content.size() && Blank(content[from])) ++from;
  if (from == content.size()) return true;
  if (content.substr(from) == "eight-colour") {
    result.eightColour = true;
    return true;
  }
  if (content.substr(from, 5) == "clock" && from + 5 < content.size() && Blank(content[from + 5])) {
    std::size_t value = from + 5;
    while (value < content.size() && Blank(content[value])) ++value;
    const std::string given(content.substr(value));
    if (result.clock) return fail(from, "a second clock line");
    result.clock = ParseClock(given);
    if (!result.clock) return fail(value, "not a time of day HH:MM:SS[.cc]: " + Quoted(given));
    return true;
  }
  for (;;) {
    std::size_t comma = content.find(',', from);
    if (comma == std::string_view::npos) comma = content.size();
    std::size_t first = from, last = comma;
    while (first < last && Blank(content[first])) ++first;
    while (last > first && Blank(content[last - 1])) --last;
    if (first == last) return fail(first, "empty key");
    const std::string error = ReadKeyToken(content.substr(first, last - first), parse.at, result.keys);
    if (!error.empty()) return fail(first, error);
    if (comma == content.size()) return true;
    from = comma + 1;
  }
}

// Every line of `reader` parsed; a reading error or a limit passed is the
// result's error.
KeyScriptResult ParseKeyFileLines(LineReader& reader) {
  KeyFileParse parse;
  std::string_view line;
  while (NextLine(reader, line))
    if (!ParseKeyFileLine(parse, line, reader.number)) return std::move(parse.result);
  if (!reader.error.empty()) {
    KeyScriptResult failed;
    failed.error = reader.error;
    return failed;
  }
  return std::move(parse.result);
}

}  // namespace

KeyScriptResult ParseKeyFile(std::string_view text) {
  LineReader reader;
  OpenTextLines(reader, text, kKeyFileLimits);
  return ParseKeyFileLines(reader);
}

KeyScriptResult ReadKeyFile(const std::string& path) {
  LineReader reader;
  KeyScriptResult result;
  if (!OpenLines(reader, path, kKeyFileLimits)) {
    result.error = reader.error;
    return result;
  }
  result = ParseKeyFileLines(reader);
  CloseLines(reader);
  return result;
}
