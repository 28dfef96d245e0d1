// The files that one run of the program names: none of them written over
// another, "-" as standard output for each, their folders checked before
// the run, nothing left behind by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using support::Finished;
using support::RunQuolbrin;
using support::TempDir;

using support::FileText;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The arguments with "@NAME" as NAME in `dir`.
std::vector<std::string> In(const TempDir& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> placed;
  for (const std::string& a : arguments) placed.push_back(a.rfind('@', 0) == 0 ? dir.file(a.substr(1)) : a);
  return placed;
}

// `text` with every "@NAME" as NAME in `dir` (names end at a quote).
std::string PlacedText(const TempDir& dir, std::string text) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
    const std::size_t end = text.find('\'', at);
    text.replace(at, end - at, dir.file(text.substr(at + 1, end - at - 1)));
  }
  return text;
}

// A small study CSV, as a sweep writes it.
const char kStudyCsv[] =
    "run,radius,low,high,clock,keys,settled,settled_at,polls,live,colour1,colour2,colour3,colour4,colour5,colour6,"
    "fate,fate_at,period,flickering,cells,sweeps,polls_max\n"
    "0,18,1,3,12:00:00.00,\"1,right\",1,19000,19000,700,0,100,200,300,100,0,settled,19000,,,1027,18.50,19000\n";

struct ClashCase {
  const char* name;
  std::vector<std::string> arguments;  // "@NAME": NAME in the test's folder
  const char* error;                   // the first line of stderr, "@NAME" likewise
  const char* input = nullptr;         // standard input, a file of the folder
};

void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.name; }

class SameFile : public testing::TestWithParam<ClashCase> {};

// Two names for one run that are one file are refused before anything
// runs: exit 2, one line, every file as it was and nothing new.
TEST_P(SameFile, Refused) {
  const ClashCase& c = GetParam();
  TempDir dir;
  WriteText(dir.file("v.csv"), kStudyCsv);
  WriteText(dir.file("c.txt"), "12:00:00\n");
  WriteText(dir.file("k.keys"), "0\n");
  WriteText(dir.file("a.png"), "old");
  std::filesystem::create_directory(dir.path / "sub");
  ASSERT_EQ(link(dir.file("k.keys").c_str(), dir.file("hard.keys").c_str()), 0);
  const std::vector<std::string> before = dir.entries();
  support::SpawnSetup setup;
  if (c.input) setup.input = dir.file(c.input);
  const Finished run = RunQuolbrin(In(dir, c.arguments), setup);
  ASSERT_TRUE(run.exited) << support::Describe(run);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(FirstLine(run.err), PlacedText(dir, c.error));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.entries(), before);
  EXPECT_EQ(FileText(dir.file("v.csv")), kStudyCsv);
  EXPECT_EQ(FileText(dir.file("c.txt")), "12:00:00\n");
  EXPECT_EQ(FileText(dir.file("k.keys")), "0\n");
  EXPECT_EQ(FileText(dir.file("a.png")), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SameFile,
    testing::Values(
        ClashCase{"PlotOverItsCsv",
                  {"study", "--plot-from", "@v.csv", "--plot", "@v.csv"},
                  "quolbrin study: --plot-from '@v.csv' and --plot '@v.csv' are the same file"},
        ClashCase{"PlotOverItsCsvByAnotherPath",
                  {"study", "--plot-from", "@v.csv", "--plot", "@sub/../v.csv"},
                  "quolbrin study: --plot-from '@v.csv' and --plot '@sub/../v.csv' are the same file"},
        ClashCase{"CsvAndPlotNotThereYet",
                  {"study", "--radius", "18", "--windows", "1-1", "--clocks", "1", "--out", "@s.csv", "--plot",
                   "@sub/../s.csv"},
                  "quolbrin study: --out '@s.csv' and --plot '@sub/../s.csv' are the same file"},
        ClashCase{"ClocksFigureOverItsCsv",
                  {"study", "--plot-from", "@v.csv", "--plot-clocks", "@v.csv"},
                  "quolbrin study: --plot-from '@v.csv' and --plot-clocks '@v.csv' are the same file"},
        ClashCase{"BothFiguresOneFile",
                  {"study", "--plot-from", "@v.csv", "--plot", "@f.svg", "--plot-clocks", "@sub/../f.svg"},
                  "quolbrin study: --plot '@f.svg' and --plot-clocks '@sub/../f.svg' are the same file"},
        ClashCase{"BothFiguresOnStandardOutput",
                  {"study", "--plot-from", "@v.csv", "--plot", "-", "--plot-clocks", "-"},
                  "quolbrin study: --plot and --plot-clocks both write to standard output"},
        ClashCase{"CsvOverTheClockList",
                  {"study", "--clock-list", "@c.txt", "--out", "@c.txt"},
                  "quolbrin study: --clock-list '@c.txt' and --out '@c.txt' are the same file"},
        ClashCase{"KeysAndScreenshot",
                  {"--headless", "--keys", "0", "--polls", "100", "--save-keys", "@a.png", "--screenshot", "@a.png"},
                  "quolbrin: --save-keys '@a.png' and --screenshot '@a.png' are the same file"},
        ClashCase{"RecordingAndTrace",
                  {"--headless", "--keys", "0", "--polls", "100", "--record", "@x.gif", "--trace", "@x.gif"},
                  "quolbrin: --record '@x.gif' and --trace '@x.gif' are the same file"},
        ClashCase{"KeysOverTheKeyFile",
                  {"--headless", "--keys-file", "@k.keys", "--save-keys", "@k.keys"},
                  "quolbrin: --keys-file '@k.keys' and --save-keys '@k.keys' are the same file"},
        ClashCase{"ShotOverKeyFileHardLink",
                  {"--headless", "--keys-file", "@k.keys", "--screenshot", "@hard.keys"},
                  "quolbrin: --keys-file '@k.keys' and --screenshot '@hard.keys' are the same file"},
        ClashCase{"KeysOverKeyFileOnStdin",
                  {"--headless", "--keys-file", "-", "--save-keys", "@k.keys"},
                  "quolbrin: --keys-file (standard input) and --save-keys '@k.keys' are the same file",
                  "k.keys"},
        ClashCase{"TwoWritersOnStandardOutput",
                  {"--headless", "--keys", "0", "--polls", "100", "--screenshot", "-", "--trace", "-"},
                  "quolbrin: --screenshot and --trace both write to standard output"},
        ClashCase{"PlotAndTheCsvOnStandardOutput",
                  {"study", "--radius", "18", "--windows", "1-1", "--clocks", "1", "--plot", "-"},
                  "quolbrin study: the CSV (no --out) and --plot both write to standard output"}),
    [](const testing::TestParamInfo<ClashCase>& param) { return param.param.name; });

struct DashCase {
  const char* name;
  std::vector<std::string> arguments;  // "@NAME" as for ClashCase
  std::string starts;                  // what standard output starts with
};

void PrintTo(const DashCase& c, std::ostream* os) { *os << c.name; }

class DashWriter : public testing::TestWithParam<DashCase> {};

// "-" is standard output for every writer, in the format that the writer
// writes by default; no file named "-" appears.
TEST_P(DashWriter, WritesToStandardOutput) {
  const DashCase& c = GetParam();
  TempDir dir;
  WriteText(dir.file("v.csv"), kStudyCsv);
  // The program runs in the test's own folder: a "-" there that is not the
  // test's to remove cannot show whether the program made one.
  const bool dashThere = std::filesystem::exists("-");
  const Finished run = RunQuolbrin(In(dir, c.arguments));
  ASSERT_TRUE(run.exited) << support::Describe(run);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, c.starts.size()), c.starts);
  EXPECT_EQ(std::filesystem::exists("-"), dashThere);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "-"));
}

const std::string kPng("\x89PNG\r\n\x1a\n", 8);

INSTANTIATE_TEST_SUITE_P(
    OutputFiles, DashWriter,
    testing::Values(
        DashCase{"Screenshot", {"--headless", "--keys", "0", "--polls", "100", "--screenshot", "-"}, kPng},
        DashCase{"Recording", {"--headless", "--keys", "0", "--polls", "100", "--record", "-"}, "GIF89a"},
        DashCase{"SavedKeys", {"--headless", "--keys", "0", "--polls", "100", "--save-keys", "-"}, "# Quolbrin keys"},
        DashCase{"Trace", {"--headless", "--keys", "0", "--polls", "100", "--trace", "-"}, "polls,"},
        DashCase{"StudyCsv",
                 {"study", "--quiet", "--radius", "18", "--windows", "2-2", "--clocks", "1", "--out", "-"},
                 "run,"},
        DashCase{"StudyPlot",
                 {"study", "--quiet", "--radius", "18", "--windows", "2-2", "--clocks", "1", "--out", "@s.csv",
                  "--plot", "-"},
                 kPng},
        DashCase{"PlotFrom", {"study", "--plot-from", "@v.csv", "--plot", "-"}, kPng},
        // The clocks' figure on standard output, the other one in a file.
        DashCase{"PlotClocksFrom", {"study", "--plot-from", "@v.csv", "--plot", "@w.pdf", "--plot-clocks", "-"}, kPng}),
    [](const testing::TestParamInfo<DashCase>& param) { return param.param.name; });

// The program's own lines for standard output go to standard error while a
// file goes there: the break key's "*Break*" would spoil the screenshot.
TEST(OutputFiles, ABreakLeavesAScreenshotOnStandardOutputWhole) {
  const Finished run = RunQuolbrin({"--headless", "--keys", "0,@100,stop", "--screenshot", "-"});
  ASSERT_TRUE(run.exited) << support::Describe(run);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, kPng.size()), kPng);
  ASSERT_GT(run.out.size(), 12u);
  EXPECT_EQ(run.out.substr(run.out.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
  EXPECT_EQ(run.err, "*Break*\n");
}

// --plot-from has no run to end in order: SIGTERM while it waits for its
// CSV ends it by that signal, its picture begun and nothing of it left.
TEST(OutputFiles, SigtermDuringPlotFromLeavesNothing) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("slow.csv").c_str(), 0600), 0);  // no one ever writes it
  support::Child child = support::Spawn(
      support::QuolbrinCommand({"study", "--plot-from", dir.file("slow.csv"), "--plot", dir.file("p.png")}));
  ASSERT_GE(child.pid, 0) << child.spawnError;
  const bool catching = support::WaitUntilCatching(child.pid, SIGTERM, std::chrono::seconds(20));
  kill(child.pid, catching ? SIGTERM : SIGKILL);
  const Finished run = support::Wait(child, support::kRunTimeout);
  ASSERT_TRUE(catching);
  EXPECT_EQ(run.signal, SIGTERM) << support::Describe(run);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"slow.csv"});
}

// A file that cannot be made fails before the run, as the recording and
// the trace do; a run that would never end shows that it did not start.
TEST(OutputFiles, AFolderThatIsNotThereFailsBeforeTheRun) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* error;
  };
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("never.csv").c_str(), 0600), 0);  // no one ever writes it
  const Case cases[] = {
      {"screenshot",
       {"--headless", "--keys", "0", "--screenshot", "@missing/s.png"},
       "quolbrin: cannot create the screenshot '@missing/s.png': No such file or directory"},
      {"saved keys",
       {"--headless", "--keys", "0", "--save-keys", "@missing/k.keys"},
       "quolbrin: cannot create the keys '@missing/k.keys': No such file or directory"},
      {"plot from a CSV",
       {"study", "--plot-from", "@never.csv", "--plot", "@missing/p.png"},
       "quolbrin study: cannot write '@missing/p.png': No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::Child child = support::Spawn(support::QuolbrinCommand(In(dir, c.arguments)));
    ASSERT_GE(child.pid, 0) << child.spawnError;
    const Finished run = support::Wait(child, std::chrono::seconds(30));
    ASSERT_TRUE(run.exited) << support::Describe(run);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, PlacedText(dir, c.error) + "\n");
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"never.csv"});
}

// The standard error of the program run with its standard output a pipe
// that nobody reads any more; its exit status in `status`.
std::string ErrorsWithStdoutClosed(const std::vector<std::string>& arguments, int& status) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return "pipe";
  close(out[0]);
  const std::vector<std::string> command = support::QuolbrinCommand(arguments);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  waitpid(pid, &status, 0);
  return text;
}

// Nobody typed "-": the messages say "standard output", and nothing about
// removing it.
TEST(OutputFiles, MessagesNameStandardOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* error;
  };
  const Case cases[] = {
      {"study",
       {"study", "--quiet", "--radius", "18", "--windows", "2-2", "--clocks", "1"},
       "quolbrin study: cannot write to standard output: Broken pipe\n"},
      {"trace",
       {"--headless", "--keys", "0", "--polls", "100", "--trace", "-"},
       "quolbrin: cannot write the trace to standard output: Broken pipe; the run ends\n"},
      {"screenshot",
       {"--headless", "--keys", "0", "--polls", "100", "--screenshot", "-"},
       "quolbrin: cannot write the screenshot to standard output: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    const std::string err = ErrorsWithStdoutClosed(c.arguments, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(err, c.error);
  }
}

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
