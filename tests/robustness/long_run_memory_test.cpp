// A run keeps the memory it took at start-up, however long it runs and
// however many keys it reads: the peak resident set after few and after many
// polls differs by a page or two at most.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "robustness/instrumented.h"
#include "screen/failure.h"
#include "screen/machine.h"

namespace {

// This process's peak resident set (VmHWM), in KiB.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The program in this process: the large board, an arrow key or a visit to
// the quit prompt every few thousand polls, and the peak resident set noted
// at two poll counts.
class SamplingMachine final : public Machine {
 public:
  SamplingMachine(std::uint64_t first, std::uint64_t last) : Machine(true), first_(first), last_(last) {
    TypeKey(state, KeyString::Char('0'));
    aim();
  }
  long peakAtFirst = -1, peakAtLast = -1;

  void keyboardPolled() override {
    const std::uint64_t p = state.schedule.polls;
    if (p == first_) {
      // From here on the peak is this run's alone, whatever ran before it in
      // this process.
      std::ofstream("/proc/self/clear_refs") << "5";
      peakAtFirst = PeakKiB();
    }
    if (p == last_) peakAtLast = PeakKiB();
    if (p > last_) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    if (p >= nextKey_) {
      static constexpr KeyString kKeys[] = {kKeyRight, kKeyUp, kKeyEsc, kKeyEsc, kKeyLeft, kKeyDown, kKeyUp};
      TypeKey(state, kKeys[keys_++ % std::size(kKeys)]);
      nextKey_ = p + 3001;
    }
    aim();
  }
  void service() override {}
  void waitForKey() override { throw ProgramEnd{ProgramEnd::Reason::PoweredOff}; }
  TimeOfDay timeOfDay() override { return TimeOfDay{12, 34, 56, 78}; }

 private:
  void aim() {
    const std::uint64_t p = state.schedule.polls;
    std::uint64_t at = std::min(nextKey_, last_ + 1);
    if (p < first_) at = std::min(at, first_);
    if (p < last_) at = std::min(at, last_);
    state.schedule.pollAttention = std::max(at, p + 1);
  }
  std::uint64_t first_, last_, nextKey_ = 1000;
  std::size_t keys_ = 0;
};

// Reads a byte of every page of this program's own code, so that a routine
// first run late in the run faults in no code then: the kernel maps code
// around a fault 64 KiB at a time, which the peak would count as growth.
std::uint64_t touched = 0;
void TouchOwnCode() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode >> path;
    if (perms.find('x') == std::string::npos || path != self) continue;
    const std::size_t dash = range.find('-');
    const auto from = std::stoull(range.substr(0, dash), nullptr, 16),
               to = std::stoull(range.substr(dash + 1), nullptr, 16);
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    for (std::uint64_t at = from; at < to; at += page) touched += *reinterpret_cast<const volatile std::uint8_t*>(at);
  }
}

void ExpectSamePeakInProcess(std::uint64_t first, std::uint64_t last) {
  TouchOwnCode();
  SamplingMachine m(first, last);
  ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
  RunProgram(m, &how);
  EXPECT_EQ(how, ProgramEnd::Reason::PoweredOff);
  ASSERT_GT(m.peakAtFirst, 0);
  std::cout << "peak RSS in process after " << first << " polls: " << m.peakAtFirst << " KiB; after " << last
            << " polls: " << m.peakAtLast << " KiB\n";
  EXPECT_LE(m.peakAtLast, m.peakAtFirst + 2 * sysconf(_SC_PAGESIZE) / 1024);
}

TEST(LongRun, PeakMemoryDoesNotGrowWithPolls) {
  if (robustness::kUnderAddressSanitizer) GTEST_SKIP() << "peak memory means nothing under AddressSanitizer";
  ExpectSamePeakInProcess(100'000, 10'000'000);
}

// The built program for `polls` polls; the child's peak resident set in KiB
// (ru_maxrss), with address randomisation off so that two runs lay out their
// memory alike.
long ChildPeakKiB(std::uint64_t polls) {
  const std::vector<std::string> command{
      QUOLBRIN_BINARY, "--headless",         "--clock", "12:34:56.78", "--keys", "0,@5000,right,up,@9000,left",
      "--polls",       std::to_string(polls)};
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    personality(ADDR_NO_RANDOMIZE);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage r{};
  if (wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return r.ru_maxrss;
}

// Outside CI, with the release build: about two minutes.
TEST(LongRun, DISABLED_PeakMemoryAfterABillionPolls) {
  if (robustness::kUnderAddressSanitizer) GTEST_SKIP() << "peak memory means nothing under AddressSanitizer";
  const long page = sysconf(_SC_PAGESIZE) / 1024;
  const long shortRun = ChildPeakKiB(10'000'000), longRun = ChildPeakKiB(1'000'000'000);
  std::cout << "peak RSS of the program after 10^7 polls: " << shortRun << " KiB; after 10^9 polls: " << longRun
            << " KiB\n";
  ASSERT_GT(shortRun, 0);
  EXPECT_LE(longRun, shortRun + 2 * page);
  ExpectSamePeakInProcess(10'000'000, 1'000'000'000);
}

}  // namespace
