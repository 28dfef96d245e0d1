#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What a reader of text files accepts at most, and how its messages name
// the file ("a key file").
struct LineLimits {
  std::uint64_t fileBytes = 0;  // the most bytes a file may hold
  std::size_t lineBytes = 0;    // the most bytes a line may hold, without its line end
  const char* fileText = "";    // fileBytes as the messages say it ("64 MiB")
  const char* what = "";        // what the file is, for the messages
};

// Text read one line at a time, from a file through a fixed buffer or from
// text in memory, so that a reader holds one line however long the input:
// "\n" ends a line and a "\r" before it is dropped, a last line without a
// line end is a line too, and a UTF-8 byte order mark at the very start is
// skipped. Past a limit the reading stops with an error that names it.
struct LineReader {
  LineLimits limits;
  int fd = -1;  // -1: reading text in memory
  bool ownsFd = false;
  std::string_view pending;  // read and not yet split
  std::string line;          // a line that spans reads
  std::uint64_t bytes = 0;   // read so far
  std::size_t number = 0;    // the number of the line NextLine gave last (from 1)
  bool ended = false;
  std::string error;  // why the reading stopped early; empty at a clean end
  char buffer[1 << 16];
};

// Starts reading the file at `path` ("-": standard input). False, with the
// system's reason in `error`, when it cannot be opened.
bool OpenLines(LineReader& reader, const std::string& path, const LineLimits& limits);

// Starts reading `text`, which must outlive the reading, under `limits`.
void OpenTextLines(LineReader& reader, std::string_view text, const LineLimits& limits);

// The next line into `line`, valid until the next call. False at the end of
// the text, or with `reader.error` set when it cannot be read or is past a
// limit.
bool NextLine(LineReader& reader, std::string_view& line);

// Closes a file that OpenLines opened; standard input stays open.
void CloseLines(LineReader& reader);

// What a reader does with each line, numbered from 1: false, with `error`
// set, stops the reading there.
using TakeLine = std::function<bool(std::string_view line, std::size_t number, std::string& error)>;

// Every line of `text`, under `limits`, to `take` in turn; false, with
// `error` set, when `take` stops the reading or a limit does.
bool TakeTextLines(std::string_view text, const LineLimits& limits, const TakeLine& take, std::string& error);

// The same for the file at `path` ("-": standard input), read a line at a
// time and closed after; the error gives the system's reason when it cannot
// be opened or read.
bool TakeFileLines(const std::string& path, const LineLimits& limits, const TakeLine& take, std::string& error);
