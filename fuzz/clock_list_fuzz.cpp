// The --clock-list reader on arbitrary bytes, under the program's own
// limits: it refuses with one readable line, every clock it accepts is a
// time of day that reads back as written, one a line, and neither CRLF line
// ends nor a byte order mark before the first line changes what it reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "host/study/clock_list.h"
#include "script_text.h"
#include "services/keys/key_record.h"

namespace {

struct Read {
  bool ok = false;
  std::vector<std::string> clocks;  // ClockText of each
  std::string error;
};

Read ReadOf(std::string_view text) {
  Read r;
  std::vector<TimeOfDay> clocks;
  r.ok = ParseClockList(text, clocks, r.error);
  for (const TimeOfDay& t : clocks) r.clocks.push_back(ClockText(t));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Read read = ReadOf(text);
  if (!read.ok) {
    FUZZ_CHECK(fuzz::OneReadableLine(read.error), "error: %s", read.error.c_str());
  } else {
    FUZZ_CHECK(read.error.empty() && !read.clocks.empty());
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    FUZZ_CHECK(read.clocks.size() == lines, "%zu clocks on %zu lines", read.clocks.size(), lines);
    std::string written;
    for (const std::string& clock : read.clocks) written += clock + "\n";
    const Read again = ReadOf(written);
    FUZZ_CHECK(again.ok && again.clocks == read.clocks, "written back: %s", again.error.c_str());
  }

  // The same file as another editor saves it.
  if (text.find('\r') != std::string_view::npos) return 0;
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Read fromCrlf = ReadOf(crlf);
  FUZZ_CHECK(fromCrlf.ok == read.ok && fromCrlf.clocks == read.clocks && fromCrlf.error == read.error,
             "with CRLF: '%s', with LF: '%s'", fromCrlf.error.c_str(), read.error.c_str());
  // An empty file holds no clock; a mark alone is an empty first line.
  if (text.empty() || text.rfind("\xEF\xBB\xBF", 0) == 0) return 0;
  const Read marked = ReadOf("\xEF\xBB\xBF" + std::string(text));
  FUZZ_CHECK(marked.ok == read.ok && marked.clocks == read.clocks && marked.error == read.error,
             "with a byte order mark: '%s', without: '%s'", marked.error.c_str(), read.error.c_str());
  return 0;
}
