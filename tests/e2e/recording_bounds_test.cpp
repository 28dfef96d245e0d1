// Recordings at the ends of their options' ranges, under ceilings on memory
// and file size: each poll writes a frame or two at most, the GIF plays the
// run's time over the speed, and a signal ends an endless one whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "robustness/instrumented.h"
#include "services/record/frame_chooser.h"
#include "services/record/gif_reader.h"
#include "support/process.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using support::Describe;
using support::Finished;
using support::TempDir;

gif_test::Gif ReadGif(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return gif_test::Decode(std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}});
}

struct ExtremeCase {
  const char* name;
  const char* options;  // after the run's own, for sh -c
  int status;
  long playsCs;  // before the last frame's hold; -1 for a run refused
  std::uint64_t every;
};

const std::uint64_t kPolls = 30000;

const ExtremeCase kExtremeCases[] = {
    // The speed that once made endless 655.35-s frames, and the interval
    // that a GIF delay cannot hold, are refused before anything is written.
    {"speed near 0", "--record-speed 0.000000000000000000000000000001", 2, -1, 40},
    {"a frame longer than a GIF delay", "--record-every 655351", 2, -1, 655351},
    // The slowest motion: each frame one GIF delay, 30 s of run 8 hours.
    {"slowest", "--record-speed 0.001 --record-every 655", 0, 3000000, 655},
    {"fastest", "--record-speed 100000 --record-every 65535000000", 0, 0, 65535000000},
    {"every poll", "--record-every 1", 0, 3000, 1},
    // No frame before the largest count: the run's last screen alone.
    {"from the largest count", "--record-from 18446744073709551615", 0, 0, 40},
};

// ulimit -f is in blocks of 512 bytes for dash: 4 MiB.
TEST(RecordingBounds, ExtremeOptionsStayWithinMemoryAndDisk) {
  if (robustness::kUnderAddressSanitizer) GTEST_SKIP() << "a memory ceiling under AddressSanitizer";
  for (const ExtremeCase& c : kExtremeCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string gif = dir.file("r.gif");
    const std::string script = std::string("ulimit -v 400000; ulimit -f 8192; exec ") + QUOLBRIN_BINARY +
                               " --headless --clock 12:34:56.78 --keys 0 --polls " + std::to_string(kPolls) + " " +
                               c.options + " --record " + gif;
    const Finished run = support::RunTool({"/bin/sh", "-c", script}, support::kRunTimeout);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.playsCs < 0) {
      EXPECT_TRUE(dir.entries().empty());
      continue;
    }
    const gif_test::Gif read = ReadGif(gif);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_LE(read.frames.size(), 2 * (kPolls / c.every + 1) + 1);
    for (const gif_test::Frame& f : read.frames) EXPECT_GE(f.delay, 2);
    EXPECT_LE(std::labs(read.totalDelay() - c.playsCs - static_cast<long>(kGifLastHoldCs)), 2) << read.totalDelay();
  }
}

// An endless run recording at the slowest pace ends at each of the signals
// that end a run, its GIF complete.
TEST(RecordingBounds, ASignalEndsAnEndlessRecordingWhole) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    const std::string gif = dir.file("r.gif");
    support::Child child = support::Spawn(support::QuolbrinCommand(
        {"--headless", "--clock", "12:34:56.78", "--keys", "0", "--polls", "18446744073709551615", "--record-speed",
         "0.001", "--record-every", "655", "--record", gif}));
    ASSERT_GT(child.pid, 0) << child.spawnError;
    ASSERT_TRUE(support::WaitUntilCatching(child.pid, signal, std::chrono::seconds(20)));
    // Well into the recording, whose file has no name until it is whole.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(child.pid, signal);
    const Finished run = support::Wait(child, support::kRunTimeout);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0) << run.err;
    const gif_test::Gif read = ReadGif(gif);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_GT(read.frames.size(), 10u);
  }
}

}  // namespace
