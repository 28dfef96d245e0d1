// The built program's exit statuses, messages, files and signals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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

// No --polls limit is given, so the run has to end through its own prompt: esc at @100 opens it
// and enter at @200 confirms. Status 0 alone would not prove that, because a headless run that has
// no keys left also exits 0. That run writes a "powered off" line to stderr, so the empty err is
// what tells the two apart.
TEST(Run, QuitPromptEndsTheRunByItself) {
  TempDir dir;
  const std::string shot = dir.file("quit.png");
  const Finished run =
      RunQuolbrin({"--headless", "--clock", "12:00:00", "--keys", "0,@100,esc,@200,enter", "--screenshot", shot});
  // The status only has meaning for a process that exited, so a run killed by a signal or a
  // timeout stops the test here.
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 0) << Describe(run);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // The screen as it was shown just before the end: the board, not the
  // emptied display of the ended program.
  const support::Image image = support::ReadPng(shot);
  ASSERT_TRUE(image.ok()) << image.error;
  // (320, 6) is the top corner of the frame that key 0 draws. White there shows that the board was
  // still on the screen.
  EXPECT_EQ(image.at(320, 6), support::kWhite);
  // The legend's first disc is centred at x = 20 * 1 + 140 = 160, y = 385, and is blue at the
  // start position.
  EXPECT_EQ(image.at(160, 385), (support::Rgb{0, 0, 255}));
}

TEST(Run, BreakKeyPrintsBreak) {
  // Both key names must lead to the same break, so each gets its own folder and the same checks.
  for (const char* key : {"stop", "ctrl-c"}) {
    SCOPED_TRACE(key);
    TempDir dir;
    const std::string shot = dir.file("break.png");
    const Finished run = RunQuolbrin(
        {"--headless", "--clock", "12:00:00", "--keys", std::string("0,@100,") + key, "--screenshot", shot});
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "*Break*\n");
    EXPECT_EQ(run.err, "");
    const support::Image image = support::ReadPng(shot);
    ASSERT_TRUE(image.ok()) << image.error;
    EXPECT_EQ(image.at(320, 6), support::kWhite);
  }
}

TEST(Run, HelpAndVersion) {
  Finished run = RunQuolbrin({"--help"});
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("--screenshot"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  run = RunQuolbrin({"--version"});
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 can only match at the very start, which makes this a prefix test.
  EXPECT_EQ(run.out.rfind("quolbrin ", 0), 0u) << run.out;
  // One newline in the text, together with the check that it is the last character, means the
  // output is exactly one line.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.err, "");
}

// A command line and the text that its error message must contain. The arguments hold raw bytes,
// while the expected text holds them as the message shows them, so a newline in the argument is
// looked for as the four characters \x0a.
struct UsageCase {
  std::vector<std::string> arguments;
  const char* named;
};

TEST(Run, UsageErrorsExitTwoWithOneLineAndAPointerToHelp) {
  TempDir dir;
  const std::string shot = dir.file("never.png");
  // The numbers sit at the edge of 64 bits: 18446744073709551616 is 2^64, one more than the
  // largest value --polls can take. Control bytes and the lone byte 0xe9 are expected in escaped
  // form, while the valid UTF-8 sequences are expected unchanged.
  const UsageCase cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"stray"}, "stray"},
      {{"--polls"}, "--polls"},
      {{"--polls", "abc"}, "abc"},
      {{"--polls", "18446744073709551616"}, "18446744073709551616"},
      {{"--clock", "25:00:00"}, "25:00:00"},
      {{"--stats=1"}, "--stats"},
      {{"--keys", "0,,1"}, "--keys"},
      {{"--keys", "0,\xe9"}, "\\xe9"},
      {{"--keys", "0,a\nb"}, "\\x0a"},
      {{"--clock", "12:00\n:00"}, "12:00\\x0a:00"},
      {{"--bo\ngus"}, "--bo\\x0agus"},
      // Characters as the user typed them, large numbers named as such.
      {{"--keys", "0,\xc3\xa9"}, "not a key the keyboard can type: '\xc3\xa9'"},
      {{"--polls", "\xef\xbc\x91\xef\xbc\x92"}, "'\xef\xbc\x91\xef\xbc\x92'"},
      {{"--polls", "99999999999999999999"}, "too large: at most 18446744073709551615"},
      {{"--keys-file", dir.file("missing")}, "missing': No such file or directory"},
      // Nothing is run, so nothing is written.
      {{"--screenshot", shot, "--keys", "0", "--polls", "10", "--bogus"}, "--bogus"},
  };
  for (const UsageCase& c : cases) {
    // The trace names the case by its last argument, so no case may have an empty list.
    SCOPED_TRACE(c.arguments.back());
    const Finished run = RunQuolbrin(c.arguments);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::size_t first = run.err.find('\n');
    ASSERT_NE(first, std::string::npos) << run.err;
    // Splits stderr after its first newline: the message goes to line and the remainder to rest.
    // With the single newline required of rest below, stderr is exactly two lines.
    const std::string line = run.err.substr(0, first), rest = run.err.substr(first + 1);
    EXPECT_EQ(line.rfind("quolbrin: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.named), std::string::npos) << line;
    EXPECT_NE(rest.find("--help"), std::string::npos) << rest;
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
  }
  // dir.file only builds names here and the test itself creates nothing, so any entry would have
  // come from one of the runs.
  EXPECT_TRUE(dir.entries().empty());
}

// However long the offending token, its message is one short line: the
// token's first 80 bytes, then "…". Through an argument, a key file line of a
// megabyte, and the study's options.
TEST(Run, UsageErrorsQuoteAtMostEightyBytesOfTheToken) {
  TempDir dir;
  // Linux limits a single argument to 128 KiB. 100000 bytes stays below that, so the program
  // starts and can report the token itself; the megabyte token has to go through a file.
  const std::string huge(100000, 'y');
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a run reads it.
  std::ofstream(dir.file("huge.keys")) << "0\n" << std::string(1 << 20, 'k') << "\n";
  const std::vector<std::string> cases[] = {
      {"--keys", "0," + huge},
      {"--" + huge},
      {"--polls", huge},
      {"--headless", "--keys-file", dir.file("huge.keys")},
      {"study", "--windows", huge},
      {"study", "--" + huge},
  };
  for (const std::vector<std::string>& c : cases) {
    // Only 20 bytes of the last argument go into the trace, or a failure would print the whole
    // huge token.
    SCOPED_TRACE(c.front() + " " + c.back().substr(0, 20));
    const Finished run = RunQuolbrin(c);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 2);
    const std::string line = run.err.substr(0, run.err.find('\n'));
    // A message about a key file also quotes the file's path, whose length depends on the
    // temporary folder, so that length is added to the bound of 200.
    EXPECT_LT(line.size(), 200u + dir.file("huge.keys").size()) << line.substr(0, 300);
    // The closing quote directly after the ellipsis shows that the cut was made inside the quoted
    // token.
    EXPECT_NE(line.find("\u2026'"), std::string::npos) << line.substr(0, 300);
  }
}

TEST(Run, KeysFromAFileOrStandardInput) {
  TempDir dir;
  const std::string keys = dir.file("keys");
  {
    // The inner block closes the stream, so the whole script is on disk before the first run opens
    // it. The 30000 repeated lines of 24 bytes make 720000 bytes, several times what Linux accepts
    // as one argument.
    std::ofstream out(keys);
    out << "# the large board, then quit\n0\n";
    // Far more than one argument may hold: the board reads them all.
    for (int i = 0; i < 30000; ++i) out << "up, down   # to and fro\n";
    out << "@100, esc\n@200, enter\n";
  }
  for (const bool standardInput : {false, true}) {
    SCOPED_TRACE(standardInput ? "-" : "file");
    const std::string shot = dir.file("shot.png");
    support::SpawnSetup setup;
    // For the second pass the same file becomes the child's standard input, and the option is
    // given "-" in place of the path.
    if (standardInput) setup.input = keys;
    const Finished run = RunQuolbrin(
        {"--headless", "--clock", "12:00:00", "--keys-file", standardInput ? "-" : keys, "--screenshot", shot}, setup);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.err, "");
    const support::Image image = support::ReadPng(shot);
    ASSERT_TRUE(image.ok()) << image.error;
    EXPECT_EQ(image.at(320, 6), support::kWhite);
  }
}

TEST(Run, BadKeysFileIsAUsageErrorWithItsLineAndColumn) {
  TempDir dir;
  // The file name holds a real escape byte, which the message must print as the text \x1b. The hex
  // escape in the literal ends at "[", since that is not a hex digit.
  const std::string keys = dir.file("keys\x1b[2J");
  std::ofstream(keys) << "0, @100 # fine\n\n  right,  bogus\n";
  const Finished run = RunQuolbrin({"--headless", "--keys-file", keys});
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "quolbrin: --keys-file '" + dir.file("keys\\x1b[2J") + "': line 3, column 11: unknown key name: 'bogus'");
}

// At the title, at the prompt or in a hold, with no key left to type and no
// limit to wait for, the headless machine powers off instead of spinning.
TEST(Run, HeadlessRunThatCanOnlyWaitPowersOff) {
  const char* const line = "quolbrin: powered off: the program waits for a key and the script has none left\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* err;
  };
  // The first three rows end with the powered-off line. The last one waits at the title as well,
  // but has a poll limit, so it runs up to that limit and ends without a message.
  const Case cases[] = {
      {"title", {}, line},
      {"quit prompt", {"--keys", "0,@1000,esc"}, line},
      {"hold", {"--keys", "0,@1000,ctrl-s"}, line},
      {"title, up to the limit", {"--polls", "20000"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    std::vector<std::string> arguments{"--headless", "--clock", "12:00:00", "--screenshot", shot};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Finished run = RunQuolbrin(arguments);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    ExpectWholeScreenshot(shot);
  }
  // The board never waits: with no limit, only a signal ends it.
  TempDir dir;
  const std::string shot = dir.file("shot.png");
  // Spawn returns while the child is still running, which the test needs in order to signal it;
  // RunQuolbrin returns only the finished run.
  support::Child child = support::Spawn(support::QuolbrinCommand({"--headless", "--keys", "0", "--screenshot", shot}));
  // This must stop the test before kill is reached: kill with pid 0 signals the caller's own
  // process group, and with pid -1 it signals every process the caller may signal.
  ASSERT_GT(child.pid, 0) << child.spawnError;
  // Until the program has installed its handler, SIGTERM would kill it by default and no
  // screenshot would be written. The signal is therefore held back until the child is seen to
  // catch it.
  const bool catching = support::WaitUntilCatching(child.pid, SIGTERM, std::chrono::seconds(20));
  // Gives the board time in which it could wrongly power off. Had it done so, the message would be
  // in stderr and the check for an empty err would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // If the handler never appeared, SIGKILL still ends the child so that Wait can return, and the
  // check on exited then fails.
  kill(child.pid, catching ? SIGTERM : SIGKILL);
  const Finished run = support::Wait(child, support::kRunTimeout);
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.err, "");
  const support::Image image = support::ReadPng(shot);
  ASSERT_TRUE(image.ok()) << image.error;
  EXPECT_EQ(image.at(320, 6), support::kWhite);
}

struct ScreenshotErrorCase {
  const char* name;
  std::string target;
  std::string folder;  // where a temporary file would have been left
};

TEST(Run, ScreenshotThatCannotBeWrittenExitsOne) {
  TempDir dir;
  // A folder that already has the target's name: a regular file cannot be renamed over it.
  std::filesystem::create_directory(dir.path / "taken.png");
  // The targets fail for different reasons: a parent that does not exist, a parent that is a
  // device and not a folder, a filesystem where new files cannot be created, and a name taken by a
  // folder.
  const ScreenshotErrorCase cases[] = {
      {"missing folder", dir.file("missing/shot.png"), dir.path.string()},
      {"not a folder", "/dev/full/shot.png", ""},
      {"the process filesystem", "/proc/quolbrin-shot.png", ""},
      {"a folder in the way", dir.file("taken.png"), dir.path.string()},
  };
  for (const ScreenshotErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished run = RunQuolbrin({"--headless", "--keys", "0", "--polls", "100", "--screenshot", c.target});
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.target), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // Checked once after all the cases: only the folder made above may remain, so no failed run left
  // a temporary file beside it. The emptiness check below covers the inside of that folder.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken.png"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "taken.png"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path / "taken.png"));
}

// The screenshot is renamed into place; that must never swap a device or a
// pipe for a PNG, least of all when run as root.
TEST(Run, ScreenshotRefusesATargetThatIsNotARegularFile) {
  TempDir dir;
  const std::string pipe = dir.file("pipe.png");
  // Nothing reads from this pipe. A program that simply opened it for writing would block there,
  // so the target's type has to be found out without such an open.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const Finished run = RunQuolbrin({"--headless", "--keys", "0", "--polls", "100", "--screenshot", pipe});
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
  // A rename over the pipe would have succeeded and left a regular file, so the type is checked as
  // well as the name.
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"pipe.png"});
}

TEST(Run, ScreenshotInReadOnlyFolder) {
  // Permission bits do not stop root from creating files, so the failure this test expects would
  // not happen.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  const std::filesystem::path folder = dir.path / "read-only";
  std::filesystem::create_directory(folder);
  // Read and execute let the owner list and enter the folder, but without write no entry can be
  // created in it.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const Finished run =
      RunQuolbrin({"--headless", "--keys", "0", "--polls", "100", "--screenshot", (folder / "shot.png").string()});
  // Write access is restored before the ASSERT below, which leaves the test when it fails and
  // would otherwise leave the folder read-only.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("shot.png"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(Run, ScreenshotReplacesAnExistingFileWhole) {
  TempDir dir;
  const std::string shot = dir.file("shot.png");
  {
    std::ofstream old(shot, std::ios::binary);
    old << std::string(3 << 20, 'x');  // larger than any screenshot
  }
  const Finished run = RunQuolbrin({"--headless", "--keys", "0", "--polls", "100", "--screenshot", shot});
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"shot.png"});
  ExpectWholeScreenshot(shot);
  std::ifstream in(shot, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Without this check, size() - 12 could wrap around on a short file and substr would throw. The
  // 12 bytes are the closing chunk's length, type and checksum, four bytes each; it starts with
  // zero bytes, so the expected string is built with an explicit length.
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_LT(bytes.size(), std::size_t{3} << 20);
  // The file ends with the PNG's closing chunk, no old byte after it.
  EXPECT_EQ(bytes.substr(bytes.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
  // As readable as any new file, not private like a temporary one.
  const mode_t mask = umask(0);
  // The umask can only be read by setting it, so the old value is put back at once.
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(shot.c_str(), &st), 0);
  // With a umask of 022 this expects 0666 & ~022 = 0644. The old file was created by ofstream
  // under the same umask, so keeping its mode gives the same result.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(Run, ScreenshotKeepsTheModeOfTheFileItReplaces) {
  // 0444 is included because a read-only file can still be replaced: a rename needs write access
  // to the folder, not to the file.
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0444}}) {
    // The trace prints the mode in decimal: 0600 appears as 384, 0640 as 416 and 0444 as 292.
    SCOPED_TRACE(mode);
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    std::ofstream(shot) << "old";
    // Set with chmod, because the mode a new file gets depends on the umask.
    ASSERT_EQ(chmod(shot.c_str(), mode), 0);
    const Finished run = RunQuolbrin({"--headless", "--keys", "0", "--polls", "100", "--screenshot", shot});
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectWholeScreenshot(shot);
    struct stat st {};
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    // The wider mask 07777 also covers the set-user-ID, set-group-ID and sticky bits, none of
    // which may appear.
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

TEST(Run, ScreenshotUnderTheLongestName) {
  TempDir dir;
  // 251 + 4 = 255 bytes, the longest file name that common Linux filesystems accept. A temporary
  // name made by adding a suffix to it would be too long to create.
  const std::string name = std::string(251, 's') + ".png";
  const Finished run = RunQuolbrin({"--headless", "--keys", "0", "--polls", "100", "--screenshot", dir.file(name)});
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.status, 0) << run.err;
  ExpectWholeScreenshot(dir.file(name));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

// The reason in words, and the name on one line whatever bytes it holds.
TEST(Run, ScreenshotErrorsSayWhyAndEscapeTheName) {
  TempDir dir;
  std::ofstream(dir.file("real.png")) << "kept";
  // The link's target is relative, so it resolves within the folder that holds the link.
  std::filesystem::create_symlink("real.png", dir.path / "link.png");
  struct Case {
    std::string target;
    std::string message;
  };
  // The second target lies in a folder that does not exist, and both parts of its path hold
  // control bytes. Its expected text stops after "': ", which leaves the wording of the system's
  // reason open.
  const Case cases[] = {
      {dir.file("link.png"), "'" + dir.file("link.png") + "': is a symbolic link"},
      {dir.file("no\nfolder/shot\x1b[2J.png"), "'" + dir.file("no\\x0afolder/shot\\x1b[2J.png") + "': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Finished run = RunQuolbrin({"--headless", "--keys", "0", "--polls", "100", "--screenshot", c.target});
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot create the screenshot " + c.message), std::string::npos) << run.err;
    // An unescaped newline from the name would raise this count to two.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  }
  std::ifstream real(dir.file("real.png"));
  // The link was not followed, since the file behind it still has its old text; the checks below
  // show that it was not replaced either.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(real), {}), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "link.png"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.png", "real.png"}));
}

// "stats: polls=<polls> seconds=<digits>.<digits> polls_per_second=<digits>
// settled_at=none\n"
bool IsStatsLine(const std::string& text, const std::string& polls) {
  // The position of the next unread character, shared by both lambdas. It moves only past text
  // that has matched, so it never exceeds text.size() and compare cannot throw.
  std::size_t at = 0;
  auto literal = [&](const std::string& s) {
    if (text.compare(at, s.size(), s) != 0) return false;
    at += s.size();
    return true;
  };
  // Takes the longest run of digits and fails on an empty one. For "0.25" the first call takes
  // "0", literal takes the point and the second call takes "25".
  auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  // The order of the operands is the order of the line, since each part starts where the previous
  // one stopped and && ends at the first mismatch. The fate fields are required too, and the final
  // comparison rejects anything after the newline.
  return literal("stats: polls=" + polls + " seconds=") && digits() && literal(".") && digits() &&
         literal(" polls_per_second=") && digits() && literal(" settled_at=none fate=open fate_at=none\n") &&
         at == text.size();
}

TEST(Run, StatsLine) {
  // A limit of 0 is valid: the run ends with status 0 and still reports its line.
  for (const char* polls : {"0", "5000"}) {
    SCOPED_TRACE(polls);
    const Finished run = RunQuolbrin({"--headless", "--clock", "12:00:00", "--keys", "0", "--polls", polls, "--stats"});
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsStatsLine(run.err, polls)) << run.err;
  }
}

// A signal, the key arguments of the run it interrupts and the expected stdout. An empty keys list
// leaves the program waiting at the title.
struct SignalCase {
  const char* name;
  int signal;
  std::vector<std::string> keys;
  const char* out;
};

TEST(Run, SignalsEndALongRun) {
  const SignalCase cases[] = {
      {"SIGTERM", SIGTERM, {"--keys", "0"}, ""},
      {"SIGHUP", SIGHUP, {"--keys", "1"}, ""},
      {"SIGINT", SIGINT, {"--keys", "0"}, "*Break*\n"},
      {"SIGTERM at the title", SIGTERM, {}, ""},
      {"SIGINT at the title", SIGINT, {}, "*Break*\n"},
      // While the program only waits for a key, too.
      {"SIGHUP at the title", SIGHUP, {}, ""},
      {"SIGHUP at the quit prompt", SIGHUP, {"--keys", "0,@2000,esc"}, ""},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    // The limit is 2^64 - 1, far more polls than the test can live to see. It also matters for the
    // waiting cases: without a limit they would power off by themselves before the signal came.
    std::vector<std::string> arguments{"--headless", "--polls", "18446744073709551615", "--screenshot", shot};
    arguments.insert(arguments.end(), c.keys.begin(), c.keys.end());
    support::Child child = support::Spawn(support::QuolbrinCommand(arguments));
    ASSERT_GT(child.pid, 0) << child.spawnError;
    const bool catching = support::WaitUntilCatching(child.pid, c.signal, std::chrono::seconds(20));
    // EXPECT and not ASSERT, so that a failure still goes on to kill the child and wait for it.
    EXPECT_TRUE(catching);
    // Well into the run, not only its start-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(child.pid, catching ? c.signal : SIGKILL);
    const Finished run = support::Wait(child, support::kRunTimeout);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    ExpectWholeScreenshot(shot);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"shot.png"});
  }
}

// As POSIX programs do: a signal ignored at the start (nohup, a background
// job of a shell without job control) stays ignored; the others still work.
TEST(Run, SignalsIgnoredAtStartStayIgnored) {
  struct Case {
    const char* name;
    int ignored, ender;
    const char* out;
  };
  // The ender differs from the ignored signal in each row. When SIGTERM is the ignored one, SIGINT
  // has to end the run, which is why only that row expects the break text.
  const Case cases[] = {
      {"nohup", SIGHUP, SIGTERM, ""},
      {"background job", SIGINT, SIGTERM, ""},
      {"SIGTERM ignored", SIGTERM, SIGINT, "*Break*\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    support::SpawnSetup setup;
    setup.ignored = {c.ignored};
    support::Child child = support::Spawn(support::QuolbrinCommand({"--headless", "--polls", "18446744073709551615",
                                                                    "--keys", "0", "--screenshot", shot}),
                                          setup);
    ASSERT_GT(child.pid, 0) << child.spawnError;
    // Waits for the ender, since the ignored signal is never supposed to be caught. Once the
    // ender's handler is in place, the two masks below can be read from the running process.
    const bool catching = support::WaitUntilCatching(child.pid, c.ender, std::chrono::seconds(20));
    EXPECT_TRUE(catching);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(support::SignalIn(child.pid, "SigIgn:", c.ignored));
    EXPECT_FALSE(support::SignalIn(child.pid, "SigCgt:", c.ignored));
    // Sent first, so the run must survive it and end by the second signal. The output shows a
    // mix-up between SIGINT and SIGTERM; SIGHUP and SIGTERM both print nothing, so that row rests
    // on the mask checks above.
    kill(child.pid, c.ignored);
    kill(child.pid, catching ? c.ender : SIGKILL);
    const Finished run = support::Wait(child, support::kRunTimeout);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    ExpectWholeScreenshot(shot);
  }
}

}  // namespace
