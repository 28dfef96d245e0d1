/*
 * Tests that an output file appears whole or not at all, by comparing the text, mode and folder
 * listing left in a real temporary folder after a commit, an abort, a failure or a fatal signal.
 * WriteWhole runs the full begin, write and commit sequence; tests that need something to happen
 * in between call the steps themselves. The fault switches are shared state, so the fixture sets
 * and clears them around a test. The signal tests fork, because the process under test has to die,
 * and learn the result from its wait status.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/output/atomic_output.h"
#include "services/output/temporary_names.h"
#include "support/file_faults.h"
#include "support/quolbrin.h"

namespace {

using support::TempDir;

using support::FileText;

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The permission bits, with set-id and sticky bits. A failed stat also gives 0, so a test
// expecting mode 0 has to check by other means that the file is there.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes `parts` one by one and commits; the error, empty on success.
std::string WriteWhole(const std::string& path, const std::vector<std::string>& parts) {
  // On an early return `out` leaves scope uncommitted, and its destructor must clear what is left;
  // callers check the folder listing for that.
  AtomicOutput out;
  std::string error;
  if (!BeginAtomicOutput(out, path, error)) return error;
  for (const std::string& p : parts)
    if (!WriteAtomicOutput(out, p.data(), p.size(), error)) return error;
  if (!CommitAtomicOutput(out, error)) return error;
  return {};
}

// Every test runs twice: with unnamed files, as on the file systems that
// have them, and with a temporary name from the start, as on those that do
// not.
class AtomicOutputTest : public testing::TestWithParam<bool> {
 protected:
  // The parameter is true for unnamed files, hence the negation.
  void SetUp() override { refuseUnnamedFiles = !GetParam(); }
  // The switches outlive a test, so one left set would reach the next test.
  void TearDown() override {
    refuseUnnamedFiles = false;
    failNextRename = false;
  }
  // A true value also relies on the file system under the temporary folder: without unnamed files
  // there, an open output would show as an extra entry.
  bool unnamed() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Files, AtomicOutputTest, testing::Bool(), [](const testing::TestParamInfo<bool>& param) {
  return param.param ? "Unnamed" : "TemporaryName";
});

// A umask of the test's choosing for its duration.
struct Umask {
  mode_t old;
  // umask() returns the mask it replaces. Keeping it lets the destructor put it back, as the mask
  // belongs to the whole process.
  explicit Umask(mode_t mask) : old(umask(mask)) {}
  ~Umask() { umask(old); }
};

TEST_P(AtomicOutputTest, NewFileAppearsWholeWithTheUmasksMode) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    const Umask chosen(mask);
    const std::string path = dir.file("out.bin");
    // A 1 MiB part between two short ones: small and large writes have to join in order, with
    // nothing lost between them.
    EXPECT_EQ(WriteWhole(path, {"one,", std::string(1 << 20, 'x'), ",three"}), "");
    EXPECT_EQ(FileText(path), "one," + std::string(1 << 20, 'x') + ",three");
    // 0666 less the mask: 0644 for 022, 0640 for 027 and 0600 for 077.
    EXPECT_EQ(ModeOf(path), 0666 & ~mask);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
  }
}

TEST_P(AtomicOutputTest, ReplacedFileKeepsItsMode) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0444}, mode_t{0755}, mode_t{0}}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    // Under this mask a new file would get 0644, which is none of the modes tried, so a match
    // shows that the mode came from the old file.
    const Umask chosen(022);
    const std::string path = dir.file("out.bin");
    WriteFile(path, "old and longer than the new");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    EXPECT_EQ(WriteWhole(path, {"new"}), "");
    EXPECT_EQ(FileText(path), "new");
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
  }
}

// The temporary name is short, so any name that fits the folder fits.
TEST_P(AtomicOutputTest, TheLongestFileName) {
  TempDir dir;
  // 251 letters and the four characters of .png make 255 bytes, the usual limit for a file name;
  // the extra x further down makes 256.
  const std::string name = std::string(251, 'n') + ".png";
  EXPECT_EQ(WriteWhole(dir.file(name), {"x"}), "");
  EXPECT_EQ(FileText(dir.file(name)), "x");
  EXPECT_EQ(WriteWhole(dir.file(name + "x"), {"x"}), "File name too long");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

TEST_P(AtomicOutputTest, RefusesWhatARenameWouldReplaceWrongly) {
  TempDir dir;
  WriteFile(dir.file("real"), "kept");
  // A rename acts on the link itself: it would turn `link` into a plain file and leave `real` with
  // its old text. `dangling` leads nowhere, so a check that followed links would take it for a
  // free name.
  std::filesystem::create_symlink("real", dir.path / "link");
  std::filesystem::create_symlink("nowhere", dir.path / "dangling");
  std::filesystem::create_directory(dir.path / "folder");
  // With no reader on the pipe, a plain open for writing would block, so it has to be refused by
  // its type.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* error;
  };
  for (const Case& c : {Case{"link", "is a symbolic link"}, Case{"dangling", "is a symbolic link"},
                        Case{"folder", "not a regular file"}, Case{"pipe", "not a regular file"},
                        Case{"missing/out", "No such file or directory"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteWhole(dir.file(c.name), {"x"}), c.error);
  }
  EXPECT_EQ(FileText(dir.file("real")), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "link"));
  // The refusals leave no temporary behind, and no `missing` folder is created.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling", "folder", "link", "pipe", "real"}));
}

TEST_P(AtomicOutputTest, AnOutputNotCommittedLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  WriteFile(path, "old");
  std::string error;
  {
    // This scope ends with neither commit nor abort, which leaves the cleanup to the destructor.
    AtomicOutput out;
    ASSERT_TRUE(BeginAtomicOutput(out, path, error)) << error;
    ASSERT_TRUE(WriteAtomicOutput(out, "new", 3, error)) << error;
    // The target, and the temporary file where there are no unnamed ones.
    EXPECT_EQ(dir.entries().size(), unnamed() ? 1u : 2u);
  }
  EXPECT_EQ(FileText(path), "old");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
  {
    AtomicOutput out;
    ASSERT_TRUE(BeginAtomicOutput(out, path, error)) << error;
    AbortAtomicOutput(out);
    // An aborted output stays unusable: write and commit both report failure, and the target keeps
    // its text.
    EXPECT_FALSE(WriteAtomicOutput(out, "x", 1, error));
    EXPECT_FALSE(CommitAtomicOutput(out, error));
  }
  EXPECT_EQ(FileText(path), "old");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
}

// A long recording leaves time for the target to change under it.
TEST_P(AtomicOutputTest, CommitLooksAtTheTargetAgain) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  std::string error;
  AtomicOutput out;
  ASSERT_TRUE(BeginAtomicOutput(out, path, error)) << error;
  ASSERT_TRUE(WriteAtomicOutput(out, "new", 3, error)) << error;
  // The path was free when Begin looked, so it takes a second look at commit to find the folder.
  // The expected error is the output's own wording, not the system's for a rename onto a
  // directory.
  std::filesystem::create_directory(path);
  EXPECT_FALSE(CommitAtomicOutput(out, error));
  EXPECT_EQ(error, "not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // `out` is still in scope, so the failed commit itself has removed any temporary.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
}

TEST_P(AtomicOutputTest, ARenameThatFailsLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  WriteFile(path, "old");
  // Linking a file into place does not overwrite an existing name, so replacing "old" needs a
  // temporary name and a rename even in the unnamed run. The failure comes when that name exists
  // and must be cleared.
  failNextRename = true;
  EXPECT_EQ(WriteWhole(path, {"new"}), "Input/output error");
  EXPECT_EQ(FileText(path), "old");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
}

// A file that comes while the output is written is replaced as any other,
// its mode kept, and never linked over.
TEST_P(AtomicOutputTest, ATargetThatAppearsMeanwhileIsReplaced) {
  TempDir dir;
  const Umask chosen(022);
  const std::string path = dir.file("out.bin");
  std::string error;
  AtomicOutput out;
  ASSERT_TRUE(BeginAtomicOutput(out, path, error)) << error;
  ASSERT_TRUE(WriteAtomicOutput(out, "new", 3, error)) << error;
  WriteFile(path, "came meanwhile");
  // Mode 0 differs from the 0644 a new file would get under this mask, so finding it afterwards
  // shows that the mode was taken from the file that appeared after Begin. It is set after the
  // text is written, since it bars ordinary users from opening the file.
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_TRUE(CommitAtomicOutput(out, error)) << error;
  EXPECT_EQ(FileText(path), "new");
  EXPECT_EQ(ModeOf(path), 0u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
}

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class AtomicOutputSignal : public testing::TestWithParam<SignalCase> {};

// In a child: an output under a temporary name (a file system without
// unnamed files), half written when the signal comes. The child must die
// of the signal, as without the handlers, and leave the folder empty.
TEST_P(AtomicOutputSignal, AFatalSignalRemovesTheTemporaryName) {
  TempDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which runs no destructors, so its copies of `dir` and `out`
  // cannot tidy the folder that the parent is about to inspect.
  if (child == 0) {
    refuseUnnamedFiles = true;
    RemoveTemporariesOnFatalSignals();
    RemoveTemporariesOnStopSignals();
    AtomicOutput out;
    std::string error;
    // The flush moves the text from the stdio buffer into the file, and the one entry proves that
    // a temporary name exists; otherwise the test could pass with nothing to remove.
    if (!BeginAtomicOutput(out, dir.file("out.bin"), error) || !WriteAtomicOutput(out, "half", 4, error) ||
        std::fflush(out.file) != 0 || dir.entries().size() != 1)
      _exit(90);
    kill(getpid(), GetParam().signal);
    _exit(91);  // the signal was not fatal
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Exit status 90 means the output could not be set up, 91 that the child outlived the signal.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam().signal);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

// The default action of these signals ends the process, so a handler that cleans up still has to
// let the same signal kill it.
INSTANTIATE_TEST_SUITE_P(Files, AtomicOutputSignal,
                         testing::Values(SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGINT", SIGINT},
                                         SignalCase{"SIGQUIT", SIGQUIT}, SignalCase{"SIGTERM", SIGTERM},
                                         SignalCase{"SIGUSR1", SIGUSR1}, SignalCase{"SIGALRM", SIGALRM},
                                         SignalCase{"SIGXFSZ", SIGXFSZ}, SignalCase{"SIGABRT", SIGABRT},
                                         SignalCase{"SIGRTMIN", SIGRTMIN}),
                         [](const testing::TestParamInfo<SignalCase>& param) { return param.param.name; });

// A forked child inherits the names its parent noted; a signal that ends the
// child leaves the parent's files alone.
TEST(AtomicOutputSignalInChild, LeavesTheParentsTemporaryAlone) {
  TempDir dir;
  // Three processes take part: the test, a middle one that owns the output, and its child that
  // dies. The middle one keeps the handlers out of the test process and answers by exit status: 0
  // if the temporary survived, 90 if Begin failed, 92 if the child did not die of a signal, 93 if
  // the file was gone.
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    refuseUnnamedFiles = true;
    RemoveTemporariesOnFatalSignals();
    RemoveTemporariesOnStopSignals();
    AtomicOutput out;
    std::string error;
    if (!BeginAtomicOutput(out, dir.file("out.bin"), error)) _exit(90);
    const pid_t child = fork();
    if (child == 0) {
      kill(getpid(), SIGTERM);
      _exit(91);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFSIGNALED(status)) _exit(92);
    // Counted before the abort, which removes the temporary itself and leaves the folder empty for
    // the last check.
    const bool kept = dir.entries().size() == 1;
    AbortAtomicOutput(out);
    _exit(kept ? 0 : 93);
  }
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

}  // namespace
