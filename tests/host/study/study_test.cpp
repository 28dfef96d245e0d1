// `quolbrin study` end to end: the built program, its CSV checked against
// single runs of the same program, its shards, its signals and its plot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "app/main_flow.h"
#include "app/program.h"
#include "host/study/study_options.h"
#include "host/study/study_plan.h"
#include "host/study/study_progress.h"
#include "host/study/study_sweep.h"
#include "screen/graphics.h"
#include "services/observe/board_watch.h"
#include "services/scripted/headless_machine.h"
#include "support/png_reader.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using support::Finished;
using support::RunQuolbrin;
using support::TempDir;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of a study row; the keys field is the one quoted.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

constexpr const char* kHeader =
    "run,radius,low,high,clock,keys,settled,settled_at,polls,live,colour1,colour2,colour3,colour4,colour5,colour6,"
    "fate,fate_at,period,flickering,cells,sweeps,polls_max";

// What a person counts on a screenshot of a board: the live cells (a disc
// at the cell's centre) by colour, and the window that the legend shows.
struct Counted {
  int live = 0;
  int colours[6] = {};
  int low = 0, high = 0;
};

Counted CountScreenshot(const support::Image& image, int n) {
  // The 16-colour palette's entries 1-6 as the screenshot shows them.
  const support::Rgb kColours[6] = {{0, 0, 255},   {0, 170, 255}, {0, 255, 255},
                                    {0, 255, 170}, {0, 255, 0},   {255, 255, 0}};
  Counted counted;
  const float apothem = 90.0f / static_cast<float>(n);
  const float halfSide = (std::pow(3.0f, 0.5f) * apothem) / 3.0f;
  for (int x = 0; x <= 2 * n; ++x)
    for (int y = 0; y <= 2 * n; ++y) {
      if (x + y < n || x + y > 3 * n) continue;
      const float px = (static_cast<float>(3 * x) * halfSide) + (320.0f - (static_cast<float>(3 * n) * halfSide));
      const float py = ((static_cast<float>(2 * y) * apothem) + (static_cast<float>(x) * apothem)) +
                       (20.0f - (static_cast<float>(n) * apothem));
      const support::Rgb pixel = image.at(RoundToPixel(px), RoundToPixel(py));
      if (pixel == support::kBlack) continue;
      ++counted.live;
      for (int k = 0; k < 6; ++k)
        if (pixel == kColours[k]) ++counted.colours[k];
    }
  for (int i = 1; i <= 6; ++i)
    if (image.at(20 * i + 140, 385) == kColours[i - 1]) {
      if (counted.low == 0) counted.low = i;
      counted.high = i;
    }
  return counted;
}

support::Image Screenshot(const TempDir& dir, const std::string& clock, const std::string& keys,
                          const std::string& polls) {
  const std::string shot = dir.file("shot-" + clock + "-" + polls + ".png");
  const Finished r =
      RunQuolbrin({"--headless", "--clock", clock, "--keys", keys, "--polls", polls, "--screenshot", shot});
  EXPECT_TRUE(r.exited && r.status == 0) << support::Describe(r);
  return support::ReadPng(shot);
}

std::string ClockList(const TempDir& dir, const std::vector<std::string>& clocks) {
  const std::string path = dir.file("clocks.txt");
  std::ofstream out(path);
  for (const std::string& c : clocks) out << c << "\n";
  return path;
}

// Every row is the single run its keys column gives: the run of `polls`
// polls ends on the board the row counts, with the row's window in the
// legend, and a settled board stays as it is.
TEST(Study, EveryRowIsTheSingleRunOfItsKeys) {
  TempDir dir;
  const std::string out = dir.file("study.csv");
  const Finished r =
      RunQuolbrin({"study", "--windows", "1-1,1-3,2-4", "--clock-list", ClockList(dir, {"12:34:56.78", "03:00:00"}),
                   "--polls-max", "80000", "--out", out, "--quiet"});
  ASSERT_TRUE(r.exited && r.status == 0) << support::Describe(r);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Lines(Slurp(out));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], kHeader);
  int settledRows = 0, unsettledRows = 0, liveRows = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::vector<std::string> f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 23u);
    EXPECT_EQ(f[0], std::to_string(i - 1));
    const int n = std::stoi(f[1]);
    const std::string& clock = f[4];
    const std::string& keys = f[5];
    const support::Image shot = Screenshot(dir, clock, keys, f[8]);
    ASSERT_TRUE(shot.ok()) << shot.error;
    const Counted c = CountScreenshot(shot, n);
    EXPECT_EQ(c.low, std::stoi(f[2]));
    EXPECT_EQ(c.high, std::stoi(f[3]));
    EXPECT_EQ(std::to_string(c.live), f[9]);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(std::to_string(c.colours[k]), f[10 + k]) << "colour " << k + 1;
    EXPECT_EQ(f[20], n == 18 ? "1027" : "2791");
    EXPECT_EQ(f[22], "80000");
    if (f[6] == "1") {
      // settled_at / cells to two decimals, half up.
      const double cells = n == 18 ? 1027.0 : 2791.0;
      EXPECT_NEAR(std::stod(f[21]), std::stod(f[7]) / cells, 0.005 + 1e-9);
      EXPECT_EQ(f[21].size() - f[21].find('.'), 3u) << f[21];
      ++settledRows;
      EXPECT_EQ(f[7], f[8]);
      EXPECT_EQ(std::stoull(f[8]) % 1000, 0u);
      const std::string later = std::to_string(std::stoull(f[8]) + 200000);
      const support::Image after = Screenshot(dir, clock, keys, later);
      EXPECT_TRUE(after.rgb == shot.rgb) << "the settled board changed by " << later << " polls";
    } else {
      ++unsettledRows;
      EXPECT_EQ(f[7], "");
      EXPECT_EQ(f[21], "");
      EXPECT_EQ(f[8], "80000");
    }
    liveRows += c.live > 0;
  }
  // The sample holds each kind of row: settled, not settled, and live.
  EXPECT_GT(settledRows, 0);
  EXPECT_GT(unsettledRows, 0);
  EXPECT_GT(liveRows, 0);
}

TEST(Study, JobsDoNotChangeTheBytes) {
  const std::vector<std::string> sweep = {"study",  "--windows", "1-2,1-3,1-4", "--clocks", "3",
                                          "--seed", "7",         "--polls-max", "40000",    "--quiet"};
  std::vector<std::string> one = sweep, four = sweep;
  one.insert(one.end(), {"--jobs", "1"});
  four.insert(four.end(), {"--jobs", "4"});
  const Finished a = RunQuolbrin(one), b = RunQuolbrin(four);
  ASSERT_TRUE(a.exited && a.status == 0) << support::Describe(a);
  ASSERT_TRUE(b.exited && b.status == 0) << support::Describe(b);
  EXPECT_EQ(Lines(a.out).size(), 19u);
  EXPECT_EQ(a.out, b.out);
}

// GNU parallel runs the shards; their files merged as the README says are
// the whole sweep, and both figures drawn from the merge are the sweep's
// own, byte for byte, in each of the three formats (the PDF has no date).
TEST(Study, ShardsThroughGnuParallelMergeIntoTheWholeSweep) {
  TempDir dir;
  const std::string options = " --windows 1-1,1-2,1-3,2-2,3-5 --clocks 3 --polls-max 30000 --quiet";
  const std::string binary = QUOLBRIN_BINARY;
  const std::string script = "cd '" + dir.path.string() + "' && parallel --halt now,fail=1 '" + binary +
                             "' study --shard {}/4" + options + " --out shard{}.csv ::: 1 2 3 4 && '" + binary +
                             "' study --merge --shard 1/4" + options + " --out merged.csv shard*.csv";
  support::Child shell = support::Spawn({"/bin/sh", "-c", script});
  ASSERT_GT(shell.pid, 0) << shell.spawnError;
  const Finished merged = support::Wait(shell, support::kRunTimeout);
  ASSERT_TRUE(merged.exited && merged.status == 0) << support::Describe(merged);
  for (const std::string ext : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(ext);
    const std::string whole = dir.file("whole-" + ext + ".csv");
    const Finished sweep = RunQuolbrin({"study", "--windows", "1-1,1-2,1-3,2-2,3-5", "--clocks", "3", "--polls-max",
                                        "30000", "--quiet", "--out", whole, "--plot", dir.file("whole." + ext),
                                        "--plot-clocks", dir.file("whole-clocks." + ext)});
    ASSERT_TRUE(sweep.exited && sweep.status == 0) << support::Describe(sweep);
    const std::string wholeCsv = Slurp(whole);
    EXPECT_EQ(Lines(wholeCsv).size(), 31u);
    EXPECT_EQ(Slurp(dir.file("merged.csv")), wholeCsv);
    const Finished plot = RunQuolbrin({"study", "--plot-from", dir.file("merged.csv"), "--plot",
                                       dir.file("merged." + ext), "--plot-clocks", dir.file("merged-clocks." + ext)});
    ASSERT_TRUE(plot.exited && plot.status == 0) << support::Describe(plot);
    for (const std::string figure : {"", "-clocks"}) {
      const std::string picture = Slurp(dir.file("whole" + figure + "." + ext));
      EXPECT_GT(picture.size(), 1000u) << figure;
      EXPECT_EQ(Slurp(dir.file("merged" + figure + "." + ext)), picture) << figure;
    }
  }
  // Each shard holds exactly its own runs.
  for (int s = 1; s <= 4; ++s)
    for (const std::string& line : Lines(Slurp(dir.file("shard" + std::to_string(s) + ".csv"))))
      if (line != kHeader) {
        EXPECT_EQ(std::stoi(Fields(line)[0]) % 4, s - 1) << line;
      }
  const support::Image image = support::ReadPng(dir.file("merged.png"));
  EXPECT_TRUE(image.ok()) << image.error;
}

// The children of a process, from /proc.
std::vector<pid_t> Children(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> children;
  for (pid_t child; in >> child;) children.push_back(child);
  return children;
}

// A process that is gone or only waits to be reaped by init.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t close = text.rfind(')');
  return !stat || close == std::string::npos || text.substr(close + 2, 1) == "Z";
}

// Short runs first, then runs that last: the signal comes while the long
// ones run, after the short ones are done. The clocks are ones whose seed
// lives on the large board: a seed that dies at once would make one of the
// long runs short, and how many rows are done would depend on the load.
struct Interruption {
  Finished finished;
  std::string csv;
  std::vector<pid_t> children;
};

Interruption Interrupt(const TempDir& dir, int signal, bool killAChild) {
  Interruption result;
  const std::string clocks = dir.file("clocks.txt");
  std::ofstream(clocks) << "12:34:56.78\n00:00:00.00\n18:00:00.50\n23:59:59.99\n";
  support::Child study = support::Spawn(
      support::QuolbrinCommand({"study", "--radius", "30", "--windows", "1-3,1-1", "--clock-list", clocks,
                                "--polls-max", "100000000000", "--jobs", "2", "--out", dir.file("study.csv")}));
  EXPECT_GT(study.pid, 0) << study.spawnError;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits until the long runs are under way: the same two children for a
  // while. A short run is over in milliseconds, even on a loaded machine,
  // and may come and go unseen between two looks, so they are not counted.
  std::vector<pid_t> steady;
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<pid_t> now = Children(study.pid);
    std::sort(now.begin(), now.end());
    if (now != steady || now.size() != 2) {
      steady = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(1500)) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.children = Children(study.pid);
  if (killAChild) {
    EXPECT_FALSE(result.children.empty());
    if (!result.children.empty()) kill(result.children.front(), SIGKILL);
  } else {
    kill(study.pid, signal);
  }
  result.finished = support::Wait(study, support::kRunTimeout);
  result.csv = Slurp(dir.file("study.csv"));
  return result;
}

void ExpectFirstFourRows(const std::string& csv) {
  const std::vector<std::string> lines = Lines(csv);
  ASSERT_EQ(lines.size(), 5u) << csv;
  EXPECT_EQ(lines[0], kHeader);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 23u) << lines[i];
    EXPECT_EQ(f[0], std::to_string(i - 1));
    EXPECT_EQ(f[6], "1") << lines[i];
  }
  EXPECT_EQ(csv.back(), '\n');
}

TEST(Study, SigintWritesTheRowsDoneAndLeavesNoChild) {
  TempDir dir;
  const Interruption r = Interrupt(dir, SIGINT, false);
  ASSERT_TRUE(r.finished.exited) << support::Describe(r.finished);
  EXPECT_EQ(r.finished.status, 130);
  ExpectFirstFourRows(r.csv);
  EXPECT_EQ(r.children.size(), 2u);
  for (const pid_t c : r.children) EXPECT_TRUE(Gone(c)) << "child " << c << " is still there";
  EXPECT_NE(r.finished.err.find("stopped by"), std::string::npos) << r.finished.err;
  EXPECT_EQ(dir.entries(), std::vector<std::string>({"clocks.txt", "study.csv"}));
}

// Under nohup a hangup reaches the study and its children, and the sweep
// goes on to its end.
TEST(Study, ASignalIgnoredAtStartStaysIgnored) {
  TempDir dir;
  support::SpawnSetup nohup;
  nohup.ignored = {SIGHUP};
  support::Child study = support::Spawn(
      support::QuolbrinCommand({"study", "--radius", "30", "--windows", "1-3,1-2", "--clocks", "4", "--polls-max",
                                "400000", "--jobs", "2", "--quiet", "--out", dir.file("study.csv")}),
      nohup);
  ASSERT_GT(study.pid, 0) << study.spawnError;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::vector<pid_t> children;
  while (children.empty() && std::chrono::steady_clock::now() < deadline) {
    children = Children(study.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(children.empty());
  kill(study.pid, SIGHUP);
  for (const pid_t c : children) kill(c, SIGHUP);
  const Finished r = support::Wait(study, support::kRunTimeout);
  ASSERT_TRUE(r.exited) << support::Describe(r);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(Slurp(dir.file("study.csv"))).size(), 9u);
}

// After the sweep nothing is left for a stop signal to end in order: one
// that comes while a figure is written ends the study there, by the signal,
// and leaves no figure. The figure goes to a FIFO that nobody reads, so that
// the study is still writing it when the signal comes.
TEST(Study, AStopSignalEndsTheFigureBeingWritten) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    const std::string fifo = dir.file("figure"), csv = dir.file("study.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    support::Child study =
        support::Spawn({"/bin/sh", "-c",
                        "exec \"$0\" study --radius both --windows all --clocks 1 --polls-max 7 --quiet "
                        "--out \"$1\" --plot - >\"$2\"",
                        QUOLBRIN_BINARY, csv, fifo});
    ASSERT_GT(study.pid, 0) << study.spawnError;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(csv) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The CSV is whole before the figure begins; the figure fills the FIFO.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(study.pid, signal);
    const Finished r = support::Wait(study, support::kRunTimeout);
    close(reader);
    EXPECT_FALSE(r.exited) << support::Describe(r);
    EXPECT_EQ(r.signal, signal) << support::Describe(r);
    EXPECT_EQ(Lines(Slurp(csv)).size(), 43u);
  }
}

TEST(Study, ARunWhoseProcessDiesStopsTheSweepAndIsNamed) {
  TempDir dir;
  const Interruption r = Interrupt(dir, 0, true);
  ASSERT_TRUE(r.finished.exited) << support::Describe(r.finished);
  EXPECT_EQ(r.finished.status, 1);
  for (const pid_t c : r.children) EXPECT_TRUE(Gone(c)) << "child " << c << " is still there";
  const std::size_t named = r.finished.err.find("quolbrin study: run ");
  ASSERT_NE(named, std::string::npos) << r.finished.err;
  const int run = std::stoi(r.finished.err.substr(named + 20));
  EXPECT_TRUE(run == 4 || run == 5) << r.finished.err;
  EXPECT_NE(r.finished.err.find("window [1, 1]"), std::string::npos) << r.finished.err;
  EXPECT_NE(r.finished.err.find("killed by signal 9"), std::string::npos) << r.finished.err;
  ExpectFirstFourRows(r.csv);
}

// A run stops at any fate, not only once the board has settled: the help's
// first paragraph, which says how long a run goes, names them all.
TEST(Study, HelpSaysEveryFateEndsARun) {
  const std::string help = StudyHelpText();
  const std::string first = help.substr(0, help.find("\n\n"));
  for (const char* fate : {"fate", "died", "settled", "cycling", "--polls-max"})
    EXPECT_NE(first.find(fate), std::string::npos) << fate << " in:\n" << first;
}

struct BadOptions {
  std::vector<std::string> arguments;
  std::string named;
};

TEST(Study, BadOptionsAreOneLineAndExitTwo) {
  TempDir dir;
  const std::string out = dir.file("never.csv"), png = dir.file("never.png");
  std::ofstream(dir.file("bad-clocks.txt")) << "12:00:00\n25:00:00\n";
  std::ofstream(dir.file("empty.txt")).flush();
  std::ofstream(dir.file("not-a-study.csv")) << "a,b,c\n1,2,3\n";
  // A run settled at 0 polls beside one that settled later once made the
  // plot's scale start at 10^-infinity and loop for ever.
  std::ofstream(dir.file("settled-at-0.csv"))
      << kHeader << "\n0,18,1,2,12:00:00.00,\"1\",1,0,1000,0,0,0,0,0,0,0,died,1000,,,1027,0.00,10000\n"
      << "1,18,1,3,12:00:00.00,\"1,up\",1,5000,5000,0,0,0,0,0,0,0,died,5000,,,1027,4.87,10000\n";
  const BadOptions cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"stray"}, "stray"},
      {{"--radius", "20"}, "20"},
      {{"--windows", "0-2"}, "0-2"},
      {{"--windows", "4-3"}, "4-3"},
      {{"--windows", "1-7"}, "1-7"},
      {{"--windows", "1-2,,2-3"}, "--windows"},
      {{"--windows", "12"}, "12"},
      {{"--windows", "2-3,2-3"}, "twice"},
      {{"--clocks", "0"}, "--clocks"},
      {{"--clocks", "x"}, "x"},
      {{"--seed", "-1"}, "-1"},
      {{"--polls-max", "0"}, "--polls-max"},
      {{"--jobs", "0"}, "--jobs"},
      {{"--shard", "0/4"}, "0/4"},
      {{"--shard", "5/4"}, "5/4"},
      {{"--shard", "2"}, "--shard"},
      {{"--shard", "index:8/8"}, "index:8/8"},
      {{"--shard", "index:-1/8"}, "index:-1/8"},
      {{"--shard", "slurm/0"}, "slurm/0"},
      {{"--merge"}, "--merge: needs the shards' CSV files"},
      {{"--merge", "--plot-from", dir.file("not-a-study.csv"), "--plot", png, dir.file("empty.txt")}, "--plot-from"},
      {{"--merge", "--out", dir.file("empty.txt"), dir.file("empty.txt")}, "are the same file"},
      {{"--merge", "-", "--", "-"}, "both read standard input"},
      {{"--merge", dir.file("missing.csv")}, "--merge '" + dir.file("missing.csv") + "': No such file"},
      {{"--merge", dir.file("empty.txt")}, "empty, not even the header of a study"},
      {{"--merge", dir.file("not-a-study.csv")}, "not-a-study.csv': line 1: not the header"},
      {{"--jobs"}, "--jobs"},
      {{"--quiet=1"}, "--quiet"},
      {{"--clock-list", dir.file("bad-clocks.txt")}, "line 2"},
      {{"--clock-list", dir.file("empty.txt")}, "no clock"},
      {{"--clock-list", dir.file("missing.txt")}, "missing.txt"},
      {{"--clock-list", dir.file("empty.txt"), "--clocks", "3"}, "--clocks"},
      {{"--plot-from", dir.file("not-a-study.csv"), "--plot", png}, "line 1"},
      {{"--plot-from", dir.file("missing.csv"), "--plot", png}, "missing.csv"},
      {{"--plot-from", dir.file("settled-at-0.csv"), "--plot", png}, "line 2: settled_at"},
      {{"--plot-from", dir.file("not-a-study.csv")}, "--plot"},
      {{"--plot-from", dir.file("not-a-study.csv"), "--plot", dir.file("never.gif")}, "not a .png, .svg or .pdf"},
      {{"--out", out, "--plot-clocks", dir.file("never")}, "--plot-clocks: not a .png, .svg or .pdf file"},
      {{"--out", out, "--plot", dir.file("never.png.txt")}, "--plot: not a .png, .svg or .pdf file"},
      {{"--plot-from", dir.file("not-a-study.csv"), "--plot", png, "--jobs", "2"}, "--jobs"},
      // A name that is only an extension would be a hidden file.
      {{"--out", out, "--plot", dir.file(".png")}, "--plot: needs a file name, not only an extension"},
      {{"--out", out, "--plot-clocks", dir.file(".svg")}, "--plot-clocks: needs a file name, not only an extension"},
      {{"--out", dir.file(".csv")}, "--out: needs a file name, not only an extension"},
      {{"--out", out, "--windows", "1-2", "--bo\ngus"}, "--bo\\x0agus"},
      {{"--windows", "1-6", "--polls-max", "4"}, "4 is below the 5 polls that the keys of the window [1, 6] need"},
      {{"--polls-max", "6", "--windows", "1-2,6-6,1-6"}, "the 7 polls that the keys of the window [6, 6]"},
  };
  for (const BadOptions& c : cases) {
    std::vector<std::string> arguments{"study"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments.front());
    const Finished r = RunQuolbrin(arguments);
    ASSERT_TRUE(r.exited) << support::Describe(r);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0].rfind("quolbrin study: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("--help"), std::string::npos) << lines[1];
  }
  std::vector<std::string> left = dir.entries();
  EXPECT_EQ(left, std::vector<std::string>({"bad-clocks.txt", "empty.txt", "not-a-study.csv", "settled-at-0.csv"}));
}

// SLURM_ARRAY_TASK_ID for the programs that the test runs, as it was
// again at the end.
struct TaskId {
  explicit TaskId(const char* value) {
    if (const char* was = std::getenv("SLURM_ARRAY_TASK_ID")) saved = was;
    if (value)
      setenv("SLURM_ARRAY_TASK_ID", value, 1);
    else
      unsetenv("SLURM_ARRAY_TASK_ID");
  }
  ~TaskId() {
    if (saved)
      setenv("SLURM_ARRAY_TASK_ID", saved->c_str(), 1);
    else
      unsetenv("SLURM_ARRAY_TASK_ID");
  }
  std::optional<std::string> saved;
};

const std::vector<std::string> kSmallSweep = {"study",    "--radius", "18",          "--windows", "1-2,1-3,2-2",
                                              "--clocks", "3",        "--polls-max", "20000",     "--quiet"};

std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// A task of a resubmitted --array=3,7 (SLURM_ARRAY_TASK_COUNT 2) runs shard
// 3 of the command's 8, and says so; without the task's variable, or with
// one that is not a shard of 8, nothing runs.
TEST(Study, SlurmShardIsTheTaskIdOfTheCommandsCount) {
  setenv("SLURM_ARRAY_TASK_COUNT", "2", 1);
  {
    TaskId id("3");
    const Finished r = RunQuolbrin(With(kSmallSweep, {"--shard", "slurm/8"}));
    ASSERT_TRUE(r.exited && r.status == 0) << support::Describe(r);
    EXPECT_EQ(r.err, "quolbrin study: shard 3 of 8 (SLURM_ARRAY_TASK_ID 3): 1 of the sweep's 9 runs\n");
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(Fields(lines[1])[0], "2");
    const Finished index = RunQuolbrin(With(kSmallSweep, {"--shard", "index:2/8"}));
    EXPECT_EQ(index.out, r.out);
  }
  unsetenv("SLURM_ARRAY_TASK_COUNT");
  const struct {
    const char* value;
    const char* named;
  } cases[] = {
      {nullptr, "--shard slurm/8: SLURM_ARRAY_TASK_ID is not set"},
      {"9", "--shard slurm/8: SLURM_ARRAY_TASK_ID 9 is not a shard from 1 to 8"},
      {"0", "SLURM_ARRAY_TASK_ID 0 is not a shard from 1 to 8 (an array 1-8; one from 0 takes --shard index:"},
      {"3x", "SLURM_ARRAY_TASK_ID is not a whole number: '3x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    TaskId id(c.value);
    const Finished r = RunQuolbrin(With(kSmallSweep, {"--shard", "slurm/8"}));
    ASSERT_TRUE(r.exited) << support::Describe(r);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
  }
}

// The merge of shards with one missing writes nothing and names it; with a
// shard of another sweep it names that file's row.
TEST(Study, MergeNamesMissingShardsAndRowsOfAnotherSweep) {
  TempDir dir;
  for (const std::string shard : {"1", "2", "4"}) {
    const Finished r = RunQuolbrin(With(kSmallSweep, {"--shard", shard + "/4", "--out", dir.file(shard + ".csv")}));
    ASSERT_TRUE(r.exited && r.status == 0) << support::Describe(r);
  }
  const std::string out = dir.file("merged.csv");
  const std::vector<std::string> merge = With(kSmallSweep, {"--merge", "--shard", "slurm/4", "--out", out,
                                                            dir.file("1.csv"), dir.file("2.csv"), dir.file("4.csv")});
  const Finished missing = RunQuolbrin(merge);
  ASSERT_TRUE(missing.exited) << support::Describe(missing);
  EXPECT_EQ(missing.status, 3);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "quolbrin study: --merge: 2 of 9 runs missing, nothing written:\n"
            "  shard 3 of 4: 2 of its 2 runs missing (runs 2, 6)\n"
            "quolbrin study: resubmit them with the array's script and options, then merge again: sbatch "
            "--array=3 ...\n");
  EXPECT_FALSE(std::filesystem::exists(out));

  // Shard 3 of the sweep with another seed.
  const Finished other = RunQuolbrin(With(kSmallSweep, {"--seed", "2", "--shard", "3/4", "--out", dir.file("3.csv")}));
  ASSERT_TRUE(other.exited && other.status == 0) << support::Describe(other);
  const Finished foreign = RunQuolbrin(With(merge, {dir.file("3.csv")}));
  ASSERT_TRUE(foreign.exited) << support::Describe(foreign);
  EXPECT_EQ(foreign.status, 2);
  EXPECT_EQ(Lines(foreign.err).size(), 2u) << foreign.err;
  EXPECT_EQ(foreign.err.rfind("quolbrin study: --merge '" + dir.file("3.csv") + "': line 2: run 2 is board 18", 0), 0u)
      << foreign.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// An output that cannot be made fails before the first run: these sweeps
// would last for minutes ([1, 1] does not settle), so a study that ran them
// first would outlast the test's timeout.
TEST(Study, AnOutputThatCannotBeMadeFailsBeforeTheSweep) {
  TempDir dir;
  std::filesystem::create_symlink(dir.file("elsewhere.png"), dir.file("link.png"));
  const std::vector<std::string> sweep = {"study", "--radius", "30", "--windows",   "1-1",       "--clocks",
                                          "40",    "--jobs",   "1",  "--polls-max", "100000000", "--quiet"};
  const struct {
    std::vector<std::string> outputs;
    const char* named;
  } cases[] = {
      {{"--out", dir.file("no-such-folder/study.csv")}, "no-such-folder/study.csv"},
      {{"--out", dir.file("study.csv"), "--plot", dir.file("link.png")}, "is a symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    std::vector<std::string> arguments = sweep;
    arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
    const Finished r = RunQuolbrin(arguments);
    ASSERT_TRUE(r.exited) << support::Describe(r);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(lines[0].rfind("quolbrin study: cannot write '", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_EQ(dir.entries(), std::vector<std::string>({"link.png"}));
  }
}

// The polls that --polls-max must allow are exactly those after which a
// run's keys have set its window: one fewer leaves the board under another.
// The study's smallest accepted limit then makes rows whose window is the
// board's.
TEST(Study, WindowPollsAreThePollsTheKeysNeed) {
  for (const int radius : {18, 30})
    for (const StudyWindow& w : AllWindows()) {
      const StudyRun run{0, radius, w, TimeOfDay{11, 10, 24, 65}};
      SCOPED_TRACE(RunKeys(run));
      for (const std::uint64_t polls : {WindowPolls(w) - 1, WindowPolls(w)}) {
        HeadlessMachine m(MachineSettings{true, run.clock, ParseKeyScript(RunKeys(run)).keys, polls});
        Program program(m);
        RunObserved(m, program);
        const ProgramView view(program);
        const bool reached = view.hasRuleWindow() && view.ruleLow() == w.low && view.ruleHigh() == w.high;
        EXPECT_EQ(reached, polls == WindowPolls(w)) << "after " << polls << " polls";
      }
    }
  const Finished r = RunQuolbrin({"study", "--radius", "18", "--windows", "1-6", "--clocks", "1", "--polls-max",
                                  std::to_string(WindowPolls({1, 6})), "--quiet"});
  ASSERT_TRUE(r.exited && r.status == 0) << support::Describe(r);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  const std::vector<std::string> f = Fields(lines[1]);
  TempDir dir;
  const support::Image shot = Screenshot(dir, f[4], f[5], f[8]);
  ASSERT_TRUE(shot.ok()) << shot.error;
  const Counted c = CountScreenshot(shot, 18);
  EXPECT_EQ(std::to_string(c.low) + "-" + std::to_string(c.high), f[2] + "-" + f[3]);
}

// What a sweep writes on stderr when stderr is a terminal `columns` wide
// (0: one that does not say), with COLUMNS set to `columnsVariable` unless
// empty.
std::string ProgressOnTerminal(unsigned short columns, const std::string& columnsVariable) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
  const std::string slaveName = ptsname(master);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ioctl(master, TIOCSWINSZ, &size);
  const pid_t pid = fork();
  if (pid == 0) {
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    const int null = open("/dev/null", O_RDWR);
    if (slave < 0 || null < 0) _exit(127);
    dup2(null, 0);
    dup2(null, 1);
    dup2(slave, 2);
    if (columnsVariable.empty())
      unsetenv("COLUMNS");
    else
      setenv("COLUMNS", columnsVariable.c_str(), 1);
    execl(QUOLBRIN_BINARY, QUOLBRIN_BINARY, "study", "--radius", "18", "--windows", "1-2,2-2", "--clocks", "2",
          "--polls-max", "2000", "--jobs", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string err;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has closed the terminal
    err.append(buffer, static_cast<std::size_t>(n));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  return err;
}

// The bar fits the terminal: on a narrow one a redraw that wrapped would
// fill the screen with lines. The width is the terminal's, else COLUMNS.
TEST(Study, TheProgressBarFitsTheTerminal) {
  const struct {
    unsigned short columns;
    const char* variable;
    std::size_t fits;  // every redraw is shorter than this
  } cases[] = {{40, "", 40}, {40, "200", 40}, {0, "30", 30}, {0, "", 80}, {12, "", 12}, {200, "", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, COLUMNS=" << c.variable);
    const std::string err = ProgressOnTerminal(c.columns, c.variable);
    std::vector<std::string> redraws(1);
    for (const char ch : err) {
      if (ch == '\r' || ch == '\n')
        redraws.emplace_back();
      else
        redraws.back() += ch;
    }
    std::size_t drawn = 0;
    bool finished = false;
    for (const std::string& r : redraws) {
      if (r.empty()) continue;
      ++drawn;
      EXPECT_LT(r.size(), c.fits) << r;
      finished = finished || r.find("4/4") != std::string::npos;
    }
    EXPECT_GE(drawn, 2u) << err;
    EXPECT_TRUE(finished) << err;
  }
  // The bar narrows before the words go, and keeps 30 columns when there is room.
  EXPECT_EQ(ProgressBarLine(2, 4, "00:01", "00:01", 80).find("[###############...............] 2/4 runs"), 0u);
  EXPECT_EQ(ProgressBarLine(2, 4, "00:01", "00:01", 50), "[#####......] 2/4 runs, 00:01 elapsed, 00:01 left");
  EXPECT_EQ(ProgressBarLine(2, 4, "00:01", "00:01", 40), "[##########...........] 2/4, 00:01 left");
  EXPECT_EQ(ProgressBarLine(2, 4, "00:01", "00:01", 5), "2/4");
}

TEST(Study, ClocksAreTheDocumentedGeneratorsAndKeysTheDocumentedScript) {
  const Finished r = RunQuolbrin(
      {"study", "--windows", "1-1,1-2,2-2,3-5,6-6", "--clocks", "2", "--seed", "1", "--polls-max", "1000", "--quiet"});
  ASSERT_TRUE(r.exited && r.status == 0) << support::Describe(r);
  std::map<std::string, std::string> keys;
  std::vector<std::string> clocks;
  for (const std::string& line : Lines(r.out)) {
    if (line == kHeader) continue;
    const std::vector<std::string> f = Fields(line);
    keys[f[1] + " " + f[2] + "-" + f[3]] = f[5];
    if (clocks.size() < 2) clocks.push_back(f[4]);
  }
  // SplitMix64 from seed 1: 0x910A2DEC89025CC1 and 0xBEEB8DA1658EEC67, modulo 8,640,000 hundredths.
  EXPECT_EQ(clocks, std::vector<std::string>({"11:10:24.65", "20:04:45.19"}));
  EXPECT_EQ(keys["18 1-1"], "1,down");
  EXPECT_EQ(keys["18 1-2"], "1");
  EXPECT_EQ(keys["18 2-2"], "1,down,right");
  EXPECT_EQ(keys["30 3-5"], "0,right,right,up");
  EXPECT_EQ(keys["30 6-6"], "0,down,right,right,right,right,right");
}

}  // namespace
