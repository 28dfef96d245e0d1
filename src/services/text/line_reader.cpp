#include "services/text/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// More of the file into `pending`, never reading more than one byte past
// the file limit; false at the end or on an error.
bool Refill(LineReader& r) {
  if (r.fd < 0 || r.ended) return false;
  const std::uint64_t room = r.limits.fileBytes + 1 - std::min(r.bytes, r.limits.fileBytes);
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof r.buffer, room));
  for (;;) {
    const ssize_t n = read(r.fd, r.buffer, want);
    if (n > 0) {
      r.pending = std::string_view(r.buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0 || errno != EINTR) {
      if (n < 0) r.error = std::strerror(errno);
      r.ended = true;
      return false;
    }
  }
}

// The message of line `number` past the longest line.
std::string LongLine(const LineReader& r, std::size_t number) {
  return "line " + std::to_string(number) + " is longer than " + std::to_string(r.limits.lineBytes) +
         " bytes, the most a line of " + r.limits.what + " may hold";
}

bool Fail(LineReader& r, std::string message) {
  r.error = std::move(message);
  r.ended = true;
  r.pending = {};
  return false;
}

// A reader at the start of its text; the buffer is left as it is.
void Start(LineReader& r, const LineLimits& limits) {
  r.limits = limits;
  r.fd = -1;
  r.ownsFd = false;
  r.pending = {};
  r.line.clear();
  r.bytes = 0;
  r.number = 0;
  r.ended = false;
  r.error.clear();
}

}  // namespace

bool OpenLines(LineReader& r, const std::string& path, const LineLimits& limits) {
  Start(r, limits);
  r.ownsFd = path != "-";
  r.fd = r.ownsFd ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : 0;
  if (r.fd < 0) {
    r.error = std::strerror(errno);
    r.ended = true;
    return false;
  }
  return true;
}

void OpenTextLines(LineReader& r, std::string_view text, const LineLimits& limits) {
  Start(r, limits);
  r.pending = text;
}

bool NextLine(LineReader& r, std::string_view& out) {
  out = {};
  if (!r.error.empty()) return false;
  r.line.clear();
  // The limit allows for the "\r" of a line end, and for the first line its
  // byte order mark, which are not part of the line.
  const std::size_t allowance = 1 + (r.number == 0 ? kByteOrderMark.size() : 0);
  bool any = false;
  for (;;) {
    if (r.pending.empty() && !Refill(r)) {
      if (!r.error.empty()) return false;
      if (!any) return false;
      break;
    }
    any = true;
    const std::size_t end = r.pending.find('\n');
    const std::size_t taken = end == std::string_view::npos ? r.pending.size() : end;
    r.bytes += taken + (end == std::string_view::npos ? 0 : 1);
    if (r.bytes > r.limits.fileBytes)
      return Fail(r, std::string("larger than ") + r.limits.fileText + ", the most " + r.limits.what + " may hold");
    if (r.line.size() + taken > r.limits.lineBytes + allowance) return Fail(r, LongLine(r, r.number + 1));
    // A whole line within what was read is handed out where it lies.
    if (end != std::string_view::npos && r.line.empty()) {
      out = r.pending.substr(0, end);
      r.pending.remove_prefix(end + 1);
      break;
    }
    r.line.append(r.pending.data(), taken);
    r.pending.remove_prefix(end == std::string_view::npos ? taken : end + 1);
    if (end != std::string_view::npos) break;
  }
  if (!r.line.empty()) out = r.line;
  ++r.number;
  if (r.number == 1 && out.substr(0, kByteOrderMark.size()) == kByteOrderMark) out.remove_prefix(kByteOrderMark.size());
  if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
  if (out.size() > r.limits.lineBytes) return Fail(r, LongLine(r, r.number));
  return true;
}

void CloseLines(LineReader& r) {
  if (r.ownsFd && r.fd >= 0) close(r.fd);
  r.fd = -1;
  r.ownsFd = false;
}

namespace {

bool TakeLines(LineReader& r, const TakeLine& take, std::string& error) {
  std::string_view line;
  while (NextLine(r, line))
    if (!take(line, r.number, error)) return false;
  error = r.error;
  return error.empty();
}

}  // namespace

bool TakeTextLines(std::string_view text, const LineLimits& limits, const TakeLine& take, std::string& error) {
  LineReader reader;
  OpenTextLines(reader, text, limits);
  return TakeLines(reader, take, error);
}

bool TakeFileLines(const std::string& path, const LineLimits& limits, const TakeLine& take, std::string& error) {
  LineReader reader;
  if (!OpenLines(reader, path, limits)) {
    error = reader.error;
    return false;
  }
  const bool taken = TakeLines(reader, take, error);
  CloseLines(reader);
  return taken;
}
