#include "services/scripted/run_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "main/option_table.h"
#include "services/keys/key_file.h"

namespace {

using Action = ParsedCommandLine::Action;

// A key file's lines give the machine what its options would, and --clock
// wins over its clock line.
TEST(RunSettings, TheKeyFileJoinsTheOptions) {
  struct Case {
    const char* name;
    std::optional<TimeOfDay> clockOption;
    bool eightColourOption;
    const char* file;
    int hour;  // of the clock composed; -1: none
    bool sixteenColour;
  };
  const Case cases[] = {
      {"neither", std::nullopt, false, "0\n", -1, true},
      {"the file's clock", std::nullopt, false, "clock 07:08:09.10\n0\n", 7, true},
      {"--clock over the file's", TimeOfDay{21, 0, 0, 0}, false, "clock 07:08:09.10\n0\n", 21, true},
      {"the file's eight colours", std::nullopt, false, "eight-colour\n0\n", -1, false},
      {"--eight-colour alone", std::nullopt, true, "0\n", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    o.keysFile = "run.keys";
    o.clock = c.clockOption;
    o.eightColour = c.eightColourOption;
    KeyScriptResult file = ParseKeyFile(c.file);
    ASSERT_EQ(file.error, "");
    const MachineSettings settings = RunSettings(o, file);
    EXPECT_EQ(settings.clock ? settings.clock->hour : -1, c.hour);
    EXPECT_EQ(settings.sixteenColour, c.sixteenColour);
    ASSERT_EQ(settings.keys.size(), 1u);
    EXPECT_EQ(KeyToken(settings.keys[0]), "0");
  }
}

// Without --keys-file the keys are --keys', and an empty key file read
// changes nothing else.
TEST(RunSettings, WithoutAKeyFileTheKeysAreTheOptions) {
  Options o;
  o.keys = ParseKeyScript("a,b").keys;
  o.polls = 9;
  const MachineSettings settings = RunSettings(o);
  EXPECT_EQ(settings.keys.size(), 2u);
  EXPECT_EQ(settings.polls, std::optional<std::uint64_t>(9));
  EXPECT_TRUE(settings.sixteenColour);
  EXPECT_FALSE(settings.clock);
  EXPECT_FALSE(settings.observe.checks);
}

// The settled check runs only when something reads it: --stats, a trace,
// --until-settled; every --trace-every polls with a trace, 1000 without.
TEST(RunSettings, ObservingFollowsTheOptions) {
  struct Case {
    std::vector<std::string> arguments;
    bool checks;
    std::uint64_t every;
    bool untilSettled;
  };
  const Case cases[] = {
      {{}, false, 1000, false},
      {{"--trace-every", "50"}, false, 1000, false},
      {{"--stats"}, true, 1000, false},
      {{"--until-settled"}, true, 1000, true},
      {{"--trace", "-", "--trace-every", "50"}, true, 50, false},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseQuolbrinCommandLine(c.arguments).parsed;
    ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
    const MachineSettings settings = RunSettings(parsed.options);
    EXPECT_EQ(settings.observe.checks, c.checks);
    EXPECT_EQ(settings.observe.checkEvery, c.every);
    EXPECT_EQ(settings.observe.untilSettled, c.untilSettled);
  }
}

}  // namespace
