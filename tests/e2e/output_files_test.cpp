// The files that one run of the program names: nothing left behind by a
// signal, whatever the file system.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "support/quolbrin.h"

namespace {

using support::TempDir;

// Reads the child's stdout until it holds `lines` lines; false at the
// deadline or at its end.
bool ReadLines(support::Child& child, int lines, std::string& out) {
  const auto deadline = std::chrono::steady_clock::now() + support::kRunTimeout;
  while (std::count(out.begin(), out.end(), '\n') < lines) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{child.out, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(child.out, buffer, sizeof buffer);
    if (n <= 0) return false;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Killed with SIGKILL in the middle of a run, a program that writes every
// kind of file leaves none of them, half written or under another name.
TEST(OutputFiles, SigkillLeavesNoTemporaryFile) {
  TempDir dir;
  support::Child child = support::Spawn(support::QuolbrinCommand(
      {"--headless", "--keys", "0", "--trace", "-", "--trace-every", "100", "--record", dir.file("run.gif"),
       "--screenshot", dir.file("run.png"), "--save-keys", dir.file("run.keys")}));
  ASSERT_GE(child.pid, 0) << child.spawnError;
  std::string out;
  // The header and two rows: the run is under way, every file begun.
  const bool running = ReadLines(child, 3, out);
  kill(child.pid, SIGKILL);
  const support::Finished run = support::Wait(child, support::kRunTimeout);
  ASSERT_TRUE(running) << out << run.err;
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

}  // namespace
