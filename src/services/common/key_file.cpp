/*
 * Reads a key file whole and parses it line by line into keys, an optional clock and the
 * eight-colour flag. ReadKeyFile collects the bytes from a path or standard input; ParseKeyFile
 * strips comments and blanks and hands the comma-separated tokens to ReadKeyToken, with one `at`
 * and one key list shared by all lines. The first error clears what was gathered, so a failed
 * result carries only its message.
 */
#include "services/common/key_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "services/common/command_line.h"
#include "services/common/printable.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

KeyScriptResult ParseKeyFile(std::string_view text) {
  KeyScriptResult result;
  std::uint64_t at = 0;
  std::size_t lineNumber = 0;
  // Every token before a bad one is ASCII, so bytes and characters agree.
  auto fail = [&](std::size_t column, const std::string& error) {
    result.keys.clear();
    result.clock.reset();
    result.eightColour = false;
    result.error = "line " + std::to_string(lineNumber) + ", column " + std::to_string(column + 1) + ": " + error;
    return result;
  };
  for (std::size_t lineStart = 0; lineStart < text.size();) {
    ++lineNumber;
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Without a '#', find returns npos and substr keeps the whole line.
    std::string_view content = line.substr(0, line.find('#'));
    while (!content.empty() && Blank(content.back())) content.remove_suffix(1);
    // A comma that ends the line stands before the line end, which
    // separates the tokens anyway.
    if (!content.empty() && content.back() == ',') content.remove_suffix(1);
    std::size_t from = 0;
    while (from < content.size() && Blank(content[from])) ++from;
    // Blank lines, pure comments and a lone comma all end up here.
    if (from == content.size()) continue;
    if (content.substr(from) == "eight-colour") {
      result.eightColour = true;
      continue;
    }
    // A blank must follow the word, so "clocks" or a bare "clock" is read as a key token instead.
    if (content.substr(from, 5) == "clock" && from + 5 < content.size() && Blank(content[from + 5])) {
      std::size_t value = from + 5;
      while (value < content.size() && Blank(content[value])) ++value;
      const std::string given(content.substr(value));
      if (result.clock) return fail(from, "a second clock line");
      result.clock = ParseClock(given);
      if (!result.clock) return fail(value, "not a time of day HH:MM:SS[.cc]: " + Quoted(given));
      continue;
    }
    for (;;) {
      std::size_t comma = content.find(',', from);
      if (comma == std::string_view::npos) comma = content.size();
      std::size_t first = from, last = comma;
      while (first < last && Blank(content[first])) ++first;
      while (last > first && Blank(content[last - 1])) --last;
      // In "up, ,down" the second token shrinks to nothing at index 4 and is reported as column 5.
      if (first == last) return fail(first, "empty key");
      const std::string error = ReadKeyToken(content.substr(first, last - first), at, result.keys);
      if (!error.empty()) return fail(first, error);
      if (comma == content.size()) break;
      from = comma + 1;
    }
  }
  return result;
}

KeyScriptResult ReadKeyFile(const std::string& path) {
  KeyScriptResult failed;
  const bool standardInput = path == "-";
  const int fd = standardInput ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failed.error = std::strerror(errno);
    return failed;
  }
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      // The message is taken before close, which may change errno. EINTR does not get here: the
      // loop simply reads again.
      failed.error = std::strerror(errno);
      if (!standardInput) close(fd);
      return failed;
    }
  }
  // Descriptor 0 belongs to the process and stays open.
  if (!standardInput) close(fd);
  return ParseKeyFile(text);
}
