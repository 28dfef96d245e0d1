// The built program's --save-keys: a scripted run saves its script
// normalised, a replay of the file saves the same bytes and ends on the
// same screen, the file's clock line stands unless --clock is given, and a
// file that cannot be written is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_reader.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using support::Describe;
using support::Finished;
using support::RunQuolbrin;
using support::TempDir;

// A file that cannot be opened gives an empty string and no exception, so a missing file shows up
// as a failed comparison in the caller.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the file is complete before a run
// reads it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The head expected of each saved file in the table below. The runs are given --clock 12:00:00,
// and the saved form adds the hundredths.
const std::string kHead =
    "# Quolbrin keys: quolbrin --keys-file FILE replays the run\n"
    "# the clock: --clock 12:00:00.00\n"
    "clock 12:00:00.00\n";

struct SavedCase {
  const char* what;
  std::vector<std::string> run;  // besides --headless, --clock 12:00:00 and --keys
  const char* script;
  const char* saved;  // the lines after the clock
};

// The saved form starts a new line at each new time and drops times that add nothing: "@0,0"
// becomes "0", and the doubled @5000 disappears. Keys get one spelling, so "#" turns into hash,
// ctrl-c into stop and 0x0d into enter. With a limit of 6000 polls the key at @9000 is never
// typed, and "@6000,off" records the end instead.
const SavedCase kSavedCases[] = {
    {"the quit prompt",
     {},
     "@0,0,@3000,right,up,@5000,esc,@5000,@5100,enter",
     "0\n@3000,right,up\n@5000,esc\n@5100,enter\n"},
    {"a break", {}, "1,@2000,stop", "1\n@2000,stop\n"},
    {"an eight-colour machine", {"--eight-colour"}, "0,@4000,up,@7000,stop", "eight-colour\n0\n@4000,up\n@7000,stop\n"},
    {"a hold and its key", {}, "0,@1500,ctrl-s,#,@4000,ctrl-c", "0\n@1500,ctrl-s,hash\n@4000,stop\n"},
    {"the power off at a limit", {"--polls", "6000"}, "0,@2500,left,@9000,right", "0\n@2500,left\n@6000,off\n"},
    {"keys by their codes",
     {},
     "2,@30,0x41,0x82a0,0x09,@3000,0x1B,@3010,0x0d",
     "2\n@30,A,0x82A0,0x09\n@3000,esc\n@3010,enter\n"},
};

TEST(SavedKeys, AScriptSavesItselfNormalisedAndItsReplaySavesTheSameBytes) {
  for (const SavedCase& c : kSavedCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The replay saves under a second name, so its input stays intact for the byte comparison.
    const std::string first = dir.file("first.keys"), again = dir.file("again.keys");
    std::vector<std::string> arguments{"--headless", "--clock",      "12:00:00",
                                       "--keys",     c.script,       "--save-keys",
                                       first,        "--screenshot", dir.file("first.png")};
    arguments.insert(arguments.end(), c.run.begin(), c.run.end());
    const Finished run = RunQuolbrin(arguments);
    ASSERT_TRUE(run.exited && run.status == 0) << Describe(run);
    EXPECT_EQ(ReadText(first), kHead + c.saved);

    // Without --clock, --polls or --eight-colour: the file carries them.
    const Finished replay =
        RunQuolbrin({"--headless", "--keys-file", first, "--save-keys", again, "--screenshot", dir.file("again.png")});
    ASSERT_TRUE(replay.exited && replay.status == 0) << Describe(replay);
    // Covers the rows that end with a break: the replay must print the same text as the first run.
    EXPECT_EQ(replay.out, run.out);
    EXPECT_EQ(ReadText(again), ReadText(first));
    const support::Image a = support::ReadPng(dir.file("first.png")), b = support::ReadPng(dir.file("again.png"));
    ASSERT_TRUE(a.ok() && b.ok()) << a.error << b.error;
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not the pixels.
    EXPECT_TRUE(a.rgb == b.rgb) << "the replay ends on another screen";
  }
}

TEST(SavedKeys, TheFilesClockStandsUnlessClockIsGiven) {
  TempDir dir;
  const std::string keys = dir.file("run.keys");
  // The script stops at the prompt that esc opens. With no key left and no limit, the headless run
  // powers off with status 0, so it needs no ending of its own.
  WriteText(keys, "clock 01:02:03.04\n0\n@800,esc\n");
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given);
    std::vector<std::string> arguments{"--headless", "--keys-file", keys, "--save-keys", dir.file("saved.keys")};
    if (given) arguments.insert(arguments.end(), {"--clock", "12:00:00"});
    const Finished run = RunQuolbrin(arguments);
    ASSERT_TRUE(run.exited && run.status == 0) << Describe(run);
    // The file's own time already has hundredths and comes back unchanged; the option's 12:00:00
    // gains ".00".
    const std::string clock = given ? "12:00:00.00" : "01:02:03.04";
    // The leading newline requires the clock to stand at the start of a line, apart from the
    // "--clock" in the head's comment.
    EXPECT_NE(ReadText(dir.file("saved.keys")).find("\nclock " + clock + "\n0\n@800,esc\n"), std::string::npos)
        << ReadText(dir.file("saved.keys"));
  }
}

TEST(SavedKeys, BadKeyFilesSayTheLineAndColumnAndAFileThatCannotBeWrittenIsReported) {
  TempDir dir;
  const std::string bad = dir.file("bad.keys");
  WriteText(bad, "# a run\nclock 12:00:00\n0,@5,\n  @9 , rigth\n");
  const Finished refused = RunQuolbrin({"--headless", "--keys-file", bad, "--save-keys", dir.file("never.keys")});
  ASSERT_TRUE(refused.exited) << Describe(refused);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
            "quolbrin: --keys-file '" + bad + "': line 4, column 8: unknown key name: 'rigth'");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"bad.keys"}) << "nothing written";

  // Refused before the run, which never gets to its break key.
  const Finished unwritable =
      RunQuolbrin({"--headless", "--keys", "0,@100,stop", "--save-keys", dir.file("no/such/folder.keys")});
  ASSERT_TRUE(unwritable.exited) << Describe(unwritable);
  // An output file that cannot be created exits with 1, while bad arguments and bad key files exit
  // with 2.
  EXPECT_EQ(unwritable.status, 1);
  // Had the run started, its stop key would have printed "*Break*" here.
  EXPECT_EQ(unwritable.out, "");
  EXPECT_EQ(unwritable.err,
            "quolbrin: cannot create the keys '" + dir.file("no/such/folder.keys") + "': No such file or directory\n");

  // The equals sign with nothing after it passes an empty name, which is refused as a usage error.
  const Finished empty = RunQuolbrin({"--headless", "--save-keys="});
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("--save-keys: needs a file name"), std::string::npos) << empty.err;
}

}  // namespace
