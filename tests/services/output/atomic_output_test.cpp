#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/output/atomic_output.h"
#include "support/quolbrin.h"

namespace {

using support::TempDir;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes `parts` one by one and commits; the error, empty on success.
std::string WriteWhole(const std::string& path, const std::vector<std::string>& parts) {
  AtomicOutput out;
  std::string error;
  if (!BeginAtomicOutput(out, path, error)) return error;
  for (const std::string& p : parts)
    if (!WriteAtomicOutput(out, p.data(), p.size(), error)) return error;
  if (!CommitAtomicOutput(out, error)) return error;
  return {};
}

// A umask of the test's choosing for its duration.
struct Umask {
  mode_t old;
  explicit Umask(mode_t mask) : old(umask(mask)) {}
  ~Umask() { umask(old); }
};

TEST(AtomicOutput, NewFileAppearsWholeWithTheUmasksMode) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    const Umask chosen(mask);
    const std::string path = dir.file("out.bin");
    EXPECT_EQ(WriteWhole(path, {"one,", std::string(1 << 20, 'x'), ",three"}), "");
    EXPECT_EQ(FileText(path), "one," + std::string(1 << 20, 'x') + ",three");
    EXPECT_EQ(ModeOf(path), 0666 & ~mask);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
  }
}

TEST(AtomicOutput, ReplacedFileKeepsItsMode) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0444}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    TempDir dir;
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
TEST(AtomicOutput, TheLongestFileName) {
  TempDir dir;
  const std::string name = std::string(251, 'n') + ".png";
  EXPECT_EQ(WriteWhole(dir.file(name), {"x"}), "");
  EXPECT_EQ(FileText(dir.file(name)), "x");
  EXPECT_EQ(WriteWhole(dir.file(name + "x"), {"x"}), "File name too long");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

TEST(AtomicOutput, RefusesWhatARenameWouldReplaceWrongly) {
  TempDir dir;
  WriteFile(dir.file("real"), "kept");
  std::filesystem::create_symlink("real", dir.path / "link");
  std::filesystem::create_symlink("nowhere", dir.path / "dangling");
  std::filesystem::create_directory(dir.path / "folder");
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
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dangling", "folder", "link", "pipe", "real"}));
}

TEST(AtomicOutput, AnOutputNotCommittedLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  WriteFile(path, "old");
  std::string error;
  {
    AtomicOutput out;
    ASSERT_TRUE(BeginAtomicOutput(out, path, error)) << error;
    ASSERT_TRUE(WriteAtomicOutput(out, "new", 3, error)) << error;
    EXPECT_EQ(dir.entries().size(), 2u);  // the target and the temporary file
  }
  EXPECT_EQ(FileText(path), "old");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
  {
    AtomicOutput out;
    ASSERT_TRUE(BeginAtomicOutput(out, path, error)) << error;
    AbortAtomicOutput(out);
    EXPECT_FALSE(WriteAtomicOutput(out, "x", 1, error));
    EXPECT_FALSE(CommitAtomicOutput(out, error));
  }
  EXPECT_EQ(FileText(path), "old");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
}

// A long recording leaves time for the target to change under it.
TEST(AtomicOutput, CommitLooksAtTheTargetAgain) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  std::string error;
  AtomicOutput out;
  ASSERT_TRUE(BeginAtomicOutput(out, path, error)) << error;
  ASSERT_TRUE(WriteAtomicOutput(out, "new", 3, error)) << error;
  std::filesystem::create_directory(path);
  EXPECT_FALSE(CommitAtomicOutput(out, error));
  EXPECT_EQ(error, "not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
}

}  // namespace
