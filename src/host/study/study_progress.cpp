#include "host/study/study_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The terminal's width, asked anew at each redraw so that a resized
// window is followed: the terminal's own, else $COLUMNS, else 80.
std::size_t TerminalColumns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(columns, &end, 10);
    if (end != columns && *end == '\0' && n > 0 && n <= 10000) return n;
  }
  return 80;
}

// "MM:SS", or "H:MM:SS" from an hour on.
std::string Duration(double seconds) {
  const auto s = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld", s / 60, s % 60);
  return text;
}

}  // namespace

void ShowProgress(Progress& p, std::size_t done, bool force) {
  if (!p.enabled) return;
  const auto now = std::chrono::steady_clock::now();
  const double since = std::chrono::duration<double>(now - p.last).count();
  if (!force && since < (p.tty ? 0.25 : 5.0)) return;
  if (!p.tty && force && done != p.total && since < 5.0) return;
  p.last = now;
  const double elapsed = std::chrono::duration<double>(now - p.start).count();
  const std::string left =
      done == 0 ? "--:--" : Duration(elapsed * static_cast<double>(p.total - done) / static_cast<double>(done));
  if (p.tty) {
    const std::size_t columns = TerminalColumns(STDERR_FILENO);
    std::string line = ProgressBarLine(done, p.total, Duration(elapsed), left, columns);
    const std::size_t length = line.size();
    // Blanks over the rest of a longer line before, within the width.
    const std::size_t blank = std::min(p.drawnLength, columns > 1 ? columns - 1 : 0);
    if (length < blank) line.append(blank - length, ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    p.drawnLength = length;
    p.drawn = true;
  } else {
    std::fprintf(stderr, "study: %zu/%zu runs done, %s elapsed, %s left\n", done, p.total, Duration(elapsed).c_str(),
                 left.c_str());
  }
  std::fflush(stderr);
}

void FinishProgress(const Progress& p) {
  if (p.enabled && p.tty && p.drawn) std::fputc('\n', stderr);
}

std::string ProgressBarLine(std::size_t done, std::size_t total, const std::string& elapsed, const std::string& left,
                            std::size_t columns) {
  // Short of the last column: a terminal may wrap a line that fills it.
  const std::size_t room = columns > 1 ? columns - 1 : 0;
  constexpr std::size_t kWidest = 30, kNarrowest = 10;
  std::string count = std::to_string(done);
  count += '/';
  count += std::to_string(total);
  std::string texts[3];
  texts[0]
      .append(" ")
      .append(count)
      .append(" runs, ")
      .append(elapsed)
      .append(" elapsed, ")
      .append(left)
      .append(" left");
  texts[1].append(" ").append(count).append(", ").append(left).append(" left");
  texts[2].append(" ").append(count);
  for (const std::string& text : texts) {
    if (text.size() + 2 + kNarrowest > room) continue;
    const std::size_t width = std::min(kWidest, room - text.size() - 2);
    const std::size_t filled = total ? done * width / total : width;
    std::string line(1, '[');
    line.append(filled, '#').append(width - filled, '.').append(1, ']').append(text);
    return line;
  }
  // Too narrow for any bar: the count alone, as much of it as fits.
  return count.substr(0, room);
}
