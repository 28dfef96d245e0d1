#include "services/observe/run_observer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "services/scripted/headless_machine.h"
#include "support/program_harness.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The row without its polls field.
std::string Counts(const std::string& row) { return row.substr(row.find(',')); }

// The large board settles at 228,000 polls under [1, 2]; a key at 300,000
// moves the window. Until the key every row repeats the settled one; the
// first check after it looks at the board again and finds it changing.
TEST(RunObserver, KeepsTheSettledAnswerOnlyUntilAKeyComes) {
  std::string text;
  OutputSink sink{[](void* user, const void* data, std::size_t size) {
                    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
                    return true;
                  },
                  nullptr, &text};
  TraceCsv csv{sink};
  MachineSettings settings{true, harness::kClock, harness::Keys("0,@300000,right"), 302'000};
  settings.observe.checks = true;
  settings.observe.trace = &csv;
  HeadlessMachine m(std::move(settings));
  Program program(m);
  RunObserved(m, program);
  m.finishObserving();
  const std::vector<std::string> rows = Lines(text);
  ASSERT_EQ(rows.size(), 302u);
  ASSERT_EQ(rows[227].rfind("228000,", 0), 0u) << rows[227];
  const std::string& kept = rows[228];
  ASSERT_EQ(kept, "229000,1,2,1271,498,773,0,0,0,0,0,1,settled");
  int differing = 0;
  for (std::size_t i = 229; i < 300; ++i) differing += Counts(rows[i]) != Counts(kept);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(rows[300], "301000,2,3,1369,331,815,223,0,0,0,441,0,open");
  EXPECT_FALSE(m.observer().settled);
}

}  // namespace
