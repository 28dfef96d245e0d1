// Short whole runs of the built program under valgrind's memcheck: no
// invalid access, no uninitialised value, no lost memory, along the main
// paths: quitting with a screenshot, a break in eight colours, a usage error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "robustness/instrumented.h"
#include "support/quolbrin.h"

namespace {

// Tries each PATH directory in turn with access(), which tells whether this user may execute the
// file. An unset PATH falls back to two usual directories; empty entries are skipped.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = dirs.find(':', start);
    const std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    // The last directory has no colon after it, so it is tried before the search gives up:
    // "/usr/bin:/bin" tries /usr/bin, moves start to 9, tries /bin and ends.
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

// One run: the arguments after the program's name, the exit status it must give and its exact
// standard output.
struct MemcheckCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* out;
};

TEST(Memcheck, ShortRunsHaveNoMemoryErrors) {
  if (robustness::kUnderAddressSanitizer) GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
  if (!OnPath("valgrind")) GTEST_SKIP() << "valgrind is not installed (scripts/install-deps installs it)";
  // Three parents up from this source file, through robustness and tests, is the root that holds
  // scripts; moving this file to another depth breaks the path.
  const std::string memcheck =
      (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "scripts" / "memcheck").string();
  ASSERT_EQ(access(memcheck.c_str(), X_OK), 0) << memcheck;
  support::TempDir dir;
  const MemcheckCase cases[] = {
      {"quit with a screenshot",
       {"--headless", "--clock", "12:00:00", "--keys", "0,@500,right,@900,esc,@950,enter", "--screenshot",
        dir.file("shot.png"), "--stats"},
       0,
       ""},
      {"a break in eight colours",
       {"--headless", "--eight-colour", "--clock", "23:59:59.99", "--keys",
        "1,@300,up,down,left,esc,space,esc,@400,stop", "--polls", "2000"},
       0,
       "*Break*\n"},
      {"a usage error", {"--polls", "nonsense"}, 2, ""},
  };
  for (const MemcheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> command{memcheck, QUOLBRIN_BINARY};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    support::Child child = support::Spawn(command);
    ASSERT_GT(child.pid, 0) << child.spawnError;
    const support::Finished run = support::Wait(child, support::kRunTimeout);
    ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? " (timed out)" : "") << "\n" << run.err;
    // The usage error expects 2, so the script has to hand on the program's own exit status.
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    // Memcheck starts its report lines with the process number between double equals signs, so the
    // program's own error output must not contain "==" either.
    EXPECT_EQ(run.err.find("=="), std::string::npos) << run.err;
  }
}

}  // namespace
