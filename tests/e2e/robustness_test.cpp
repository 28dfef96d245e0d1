// The built program where the world around it misbehaves: output nobody
// reads, a full disk, hang-ups at odd moments, and numbers at their limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using support::Describe;
using support::ExpectWholeScreenshot;
using support::Finished;
using support::RunQuolbrin;
using support::TempDir;

using support::FileText;

// Where the program's stdout or stderr goes.
enum class Stream {
  ClosedPipe,  // a pipe whose reading end is closed: writes fail with EPIPE
  Closed,      // no file at all: the descriptor is free for the program's own files
  DevNull,
};

// Runs the program with stdin on /dev/null and its stdout and stderr as
// asked, SIGPIPE at its default so that only the program's own handling
// keeps it alive. Returns the wait status.
int RunWithStreams(const std::vector<std::string>& arguments, Stream out, Stream err) {
  const std::vector<std::string> command = support::QuolbrinCommand(arguments);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipes[2][2];
  if (pipe(pipes[0]) != 0 || pipe(pipes[1]) != 0) return -1;
  close(pipes[0][0]);
  close(pipes[1][0]);
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    const Stream modes[2] = {out, err};
    for (int i = 0; i < 2; ++i) {
      if (modes[i] == Stream::ClosedPipe) {
        dup2(pipes[i][1], i + 1);
      } else if (modes[i] == Stream::DevNull) {
        dup2(open("/dev/null", O_WRONLY), i + 1);
      } else {
        close(i + 1);
      }
    }
    for (int fd = 3; fd < 64; ++fd) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipes[0][1]);
  close(pipes[1][1]);
  int status = -1;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

struct StreamCase {
  const char* name;
  Stream out, err;
};

// "*Break*" goes to stdout and the statistics to stderr; neither being read,
// nor there at all, may change how the run ends or what it writes.
TEST(Robustness, OutputNobodyReadsChangesNothing) {
  const StreamCase cases[] = {
      {"stdout to a closed pipe", Stream::ClosedPipe, Stream::DevNull},
      {"stderr to a closed pipe", Stream::DevNull, Stream::ClosedPipe},
      {"both to closed pipes", Stream::ClosedPipe, Stream::ClosedPipe},
      {"no stdout", Stream::Closed, Stream::DevNull},
      {"no stderr", Stream::DevNull, Stream::Closed},
      {"neither", Stream::Closed, Stream::Closed},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    for (const char* keys : {"0,@3000,right,@5000,stop", "0,@3000,esc,@3100,enter"}) {
      SCOPED_TRACE(keys);
      const int status = RunWithStreams(
          {"--headless", "--clock", "12:00:00", "--keys", keys, "--polls", "100000", "--stats", "--screenshot", shot},
          c.out, c.err);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
      // A free descriptor 1 or 2 may become the screenshot's own; the break
      // text and the statistics must still not end up in it.
      ExpectWholeScreenshot(shot);
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"shot.png"});
    }
  }
}

// A descriptor among 0-2 that the program starts without is /dev/null from
// its start on: its first file or connection must not become its output.
TEST(Robustness, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  const std::vector<int> cases[] = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    std::string shown;
    for (const int fd : closed) shown += std::to_string(fd) + " ";
    SCOPED_TRACE("closed: " + shown);
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    support::SpawnSetup setup;
    setup.closed = closed;
    support::Child child = support::Spawn(support::QuolbrinCommand({"--headless", "--keys", "0,@3000,right", "--polls",
                                                                    "18446744073709551615", "--screenshot", shot}),
                                          setup);
    ASSERT_GT(child.pid, 0) << child.spawnError;
    const bool catching = support::WaitUntilCatching(child.pid, SIGTERM, std::chrono::seconds(20));
    EXPECT_TRUE(catching);
    for (const int fd : closed) {
      std::error_code error;
      const auto target =
          std::filesystem::read_symlink("/proc/" + std::to_string(child.pid) + "/fd/" + std::to_string(fd), error);
      EXPECT_EQ(target.string(), "/dev/null") << "descriptor " << fd << ": " << error.message();
    }
    kill(child.pid, catching ? SIGTERM : SIGKILL);
    const Finished run = support::Wait(child, support::kRunTimeout);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0);
    ExpectWholeScreenshot(shot);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"shot.png"});
  }
}

// Where an option's "-" or the default output needs a standard stream that
// the program started without, nothing it wrote would arrive (nor would it
// read anything): one line and exit 1 before the run, no file made. Without
// such a need the descriptor is /dev/null and the run goes on.
TEST(Robustness, AClosedStreamThatAnOutputOrInputNeedsFailsAtOnce) {
  struct Case {
    std::vector<std::string> arguments;  // FILE: a file in the test's folder
    std::vector<int> closed;
    const char* named;  // in the one line; nullptr: the run succeeds and writes FILE
  };
  const std::vector<std::string> sweep = {"study",    "--radius", "18",          "--windows", "2-2",
                                          "--clocks", "1",        "--polls-max", "3",         "--quiet"};
  auto study = [&](std::vector<std::string> more) {
    std::vector<std::string> a = sweep;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const Case cases[] = {
      {{"--headless", "--polls", "3", "--screenshot", "-"}, {1}, "--screenshot"},
      {{"--headless", "--polls", "3", "--record", "-"}, {1}, "--record"},
      {{"--headless", "--polls", "3", "--trace", "-"}, {1}, "--trace"},
      {{"--headless", "--polls", "3", "--keys-file", "-", "--screenshot", "FILE"}, {0}, "--keys-file"},
      {{"--help"}, {1}, "standard output"},
      {{"study", "--help"}, {1}, "standard output"},
      {study({}), {1}, "the CSV (no --out)"},
      {study({"--out", "-"}), {1}, "--out"},
      {study({"--out", "FILE", "--plot", "-"}), {1}, "--plot"},
      {{"study", "--plot-from", "-", "--plot", "FILE"}, {0}, "--plot-from"},
      {{"study", "--clock-list", "-", "--out", "FILE"}, {0, 1}, "--clock-list"},
      {{"--headless", "--polls", "3", "--screenshot", "FILE"}, {0, 1}, nullptr},
      {study({"--out", "FILE"}), {0, 1}, nullptr},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    TempDir dir;
    std::vector<std::string> arguments = c.arguments;
    for (std::size_t i = 1; i < arguments.size(); ++i)
      if (arguments[i] == "FILE") arguments[i] = dir.file(arguments[i - 1] == "--plot" ? "out.png" : "out");
    support::SpawnSetup setup;
    setup.closed = c.closed;
    const Finished r = RunQuolbrin(arguments, setup);
    ASSERT_TRUE(r.exited) << Describe(r);
    if (!c.named) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(dir.entries().size(), 1u);
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_TRUE(dir.entries().empty());
  }
}

// What the program prints before any run: SIGPIPE never kills it, and help
// that cannot be written is a failure, not a success.
TEST(Robustness, HelpAndUsageErrorsToAClosedPipe) {
  struct Case {
    std::vector<std::string> arguments;
    Stream out, err;
    int status;
  };
  const Case cases[] = {
      {{"--help"}, Stream::ClosedPipe, Stream::DevNull, 1},
      {{"--version"}, Stream::ClosedPipe, Stream::DevNull, 1},
      {{"--bogus"}, Stream::DevNull, Stream::ClosedPipe, 2},
      {{"--help"}, Stream::DevNull, Stream::DevNull, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const int status = RunWithStreams(c.arguments, c.out, c.err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << DescribeStatus(status);
  }
}

// A full disk: a tmpfs of one page, already used up, in a mount namespace of
// the test's own. Needs the right to mount; skipped without it.
TEST(Robustness, FullDiskLeavesNoFileBehindAndKeepsTheOldOne) {
  TempDir dir;
  const std::string script = R"(
    set -u
    mount -t tmpfs -o size=4k quolbrin-full "$1" 2>/dev/null || exit 77
    printf old > "$1/old.png"
    for name in old.png new.png; do
      "$2" --headless --clock 12:00:00 --keys 0 --polls 20000 --screenshot "$1/$name" 2>"$1/../$name.err"
      echo "status $?"
    done
    ls -A "$1"
    cat "$1/old.png"
  )";
  const std::string folder = dir.file("disk");
  std::filesystem::create_directory(folder);
  support::Child child = support::Spawn({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                         script, "sh", folder, QUOLBRIN_BINARY});
  if (child.pid < 0) GTEST_SKIP() << child.spawnError;
  const Finished run = support::Wait(child, support::kRunTimeout);
  if (!run.exited || run.status == 77 || run.err.find("unshare") != std::string::npos)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << Describe(run);
  EXPECT_EQ(run.out, "status 1\nstatus 1\nold.png\nold") << Describe(run);
  for (const char* name : {"old.png", "new.png"}) {
    const std::string message = FileText(dir.file(std::string(name) + ".err"));
    EXPECT_EQ(message.rfind("quolbrin: ", 0), 0u) << message;
    EXPECT_NE(message.find(name), std::string::npos) << message;
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
}

// "stats: polls=N ..." on stderr: N.
std::string StatsPolls(const std::string& err) {
  const std::string key = "stats: polls=";
  const std::size_t at = err.find(key);
  if (at == std::string::npos) return "";
  const std::size_t end = err.find(' ', at + key.size());
  return err.substr(at + key.size(), end - at - key.size());
}

// A poll limit anywhere up to the largest count only decides when the power
// goes off: a run that ends by itself before it is the same run.
TEST(Robustness, PollLimitsUpToTheLargest) {
  TempDir dir;
  const std::string keys = "0,@2000,up,right,@2500,esc,@2600,enter";
  auto run = [&](const std::string& polls, const std::string& shot) {
    return RunQuolbrin({"--headless", "--clock", "12:00:00", "--keys", keys, "--polls", polls, "--stats",
                        "--screenshot", dir.file(shot)});
  };
  const Finished reference = run("100000", "reference.png");
  ASSERT_TRUE(reference.exited && reference.status == 0) << Describe(reference);
  ASSERT_EQ(StatsPolls(reference.err), "2601") << reference.err;
  const std::string referenceShot = FileText(dir.file("reference.png"));
  for (const char* polls : {"2601", "9223372036854775807", "9223372036854775808", "18446744073709551615"}) {
    SCOPED_TRACE(polls);
    const Finished r = run(polls, "shot.png");
    ASSERT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(StatsPolls(r.err), "2601");
    EXPECT_TRUE(FileText(dir.file("shot.png")) == referenceShot) << "another screen than the reference run's";
  }
  // One poll fewer powers off just before the Enter is read.
  const Finished early = run("2600", "early.png");
  EXPECT_EQ(StatsPolls(early.err), "2600") << early.err;

  // --polls 0 answers no poll at all: the title stays, as it does for any
  // limit that the title reaches.
  for (const char* polls : {"0", "50"}) {
    SCOPED_TRACE(polls);
    const Finished r = RunQuolbrin({"--headless", "--clock", "12:00:00", "--polls", polls, "--stats", "--screenshot",
                                    dir.file(std::string("title") + polls + ".png")});
    ASSERT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(StatsPolls(r.err), polls);
  }
  EXPECT_TRUE(FileText(dir.file("title0.png")) == FileText(dir.file("title50.png")));
}

// The first and the last hundredth of the day seed runs like any other time:
// each the same every time, the two different, and midnight the same with or
// without its hundredths. One past either end is a usage error.
TEST(Robustness, ClocksAtTheEndsOfTheDay) {
  TempDir dir;
  auto shot = [&](const std::string& clock, const std::string& name) {
    const Finished r = RunQuolbrin(
        {"--headless", "--clock", clock, "--keys", "0", "--polls", "30000", "--screenshot", dir.file(name)});
    EXPECT_TRUE(r.exited && r.status == 0) << clock << ": " << Describe(r);
    return FileText(dir.file(name));
  };
  const std::string last = shot("23:59:59.99", "last.png");
  const std::string lastAgain = shot("23:59:59.99", "last-again.png");
  const std::string first = shot("00:00:00.00", "first.png");
  const std::string firstShort = shot("00:00:00", "first-short.png");
  ExpectWholeScreenshot(dir.file("last.png"));
  EXPECT_TRUE(last == lastAgain) << "23:59:59.99 twice gave two boards";
  EXPECT_TRUE(first == firstShort) << "00:00:00.00 and 00:00:00 gave two boards";
  EXPECT_FALSE(first == last) << "midnight and a hundredth before it gave the same board";

  for (const char* clock : {"24:00:00", "23:60:00", "23:59:60", "23:59:59.100", "23:59:59.9", "-0:00:00"}) {
    SCOPED_TRACE(clock);
    const Finished r = RunQuolbrin({"--headless", "--clock", clock, "--polls", "10"});
    ASSERT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(clock), std::string::npos) << r.err;
  }
}

// A window that processes nothing would never show anything: refused before
// any window opens, as are speeds past the largest count.
TEST(Robustness, SpeedZeroIsAUsageError) {
  for (const char* speed : {"0", "-1"}) {
    SCOPED_TRACE(speed);
    const Finished r = RunQuolbrin({"--speed", speed});
    ASSERT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--speed"), std::string::npos) << r.err;
  }
}

}  // namespace
