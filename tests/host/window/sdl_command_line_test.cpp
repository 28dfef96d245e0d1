// The window's options on the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/option_table.h"
#include "services/options/command_line.h"
#include "services/pace/speed.h"
#include "support/arguments.h"

namespace {

using Action = ParsedCommandLine::Action;

TEST(WindowOptions, DefaultsAreTheWindowAtAThousandPollsASecond) {
  const QuolbrinCommandLine read = ParseQuolbrinCommandLine({});
  ASSERT_EQ(read.parsed.action, Action::Run);
  EXPECT_FALSE(read.headless.chosen);
  EXPECT_EQ(read.window.speed, 1000u);
  // Zero can only mean that no scale was given, since an explicit "--scale 0" is refused further
  // down.
  EXPECT_EQ(read.window.scale, 0);
  EXPECT_FALSE(read.window.fourByThree);
  EXPECT_FALSE(read.window.fullscreen);
}

TEST(WindowOptions, AreReadInBothForms) {
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "--opt=value" : "--opt value");
    // This option takes no value, so it stays out of the two spellings; "--fullscreen=yes" is a
    // usage error.
    std::vector<std::string> arguments{"--fullscreen"};
    // Captures the list and the current form by reference, so each call appends to the same
    // arguments in the form this round tests.
    auto add = [&](const std::string& name, const std::string& value) {
      support::AddOption(arguments, name, value, joined);
    };
    add("--scale", "3");
    add("--aspect", "4:3");
    add("--speed", "max");
    const QuolbrinCommandLine read = ParseQuolbrinCommandLine(arguments);
    ASSERT_EQ(read.parsed.action, Action::Run) << read.parsed.error;
    EXPECT_EQ(read.window.scale, 3);
    EXPECT_TRUE(read.window.fourByThree);
    EXPECT_EQ(read.window.speed, kUnlimitedSpeed);
    EXPECT_TRUE(read.window.fullscreen);
  }
  // The first aspect sets fourByThree and the second must clear it again. A parser that only ever
  // switched the flag on would pass the loop above but fail here.
  const QuolbrinCommandLine later = ParseQuolbrinCommandLine({"--aspect", "4:3", "--aspect", "16:10", "--speed", "7"});
  ASSERT_EQ(later.parsed.action, Action::Run) << later.parsed.error;
  EXPECT_FALSE(later.window.fourByThree) << "the last one counts";
  EXPECT_EQ(later.window.speed, 7u);
}

TEST(WindowOptions, BadValuesAndTheHeadlessMachineAreUsageErrors) {
  struct Bad {
    std::vector<std::string> arguments;
    // Text the error message has to contain: the refused value in its quotes, or the option's name
    // where the value is missing, empty or not allowed, or where the option clashes with
    // --headless.
    const char* named;
  };
  // The scale rows sit just outside the range at its low end and at 17. The --headless rows put it
  // both before and after the window option, so the clash must be found whatever the order.
  const Bad bad[] = {
      {{"--scale", "0"}, "'0'"},
      {{"--scale", "17"}, "'17'"},
      {{"--scale", "two"}, "'two'"},
      {{"--scale"}, "--scale"},
      {{"--aspect", "16:9"}, "'16:9'"},
      {{"--aspect="}, "--aspect"},
      {{"--speed", "0"}, "'0'"},
      {{"--speed", "fast"}, "'fast'"},
      {{"--speed", "-5"}, "'-5'"},
      {{"--fullscreen=yes"}, "--fullscreen"},
      {{"--headless", "--speed", "max"}, "--speed"},
      {{"--scale", "2", "--headless"}, "--scale"},
      {{"--headless", "--fullscreen"}, "--fullscreen"},
      {{"--headless", "--aspect", "4:3"}, "--aspect"},
  };
  for (const Bad& b : bad) {
    const ParsedCommandLine parsed = ParseQuolbrinCommandLine(b.arguments).parsed;
    std::string shown;
    // Joins the arguments into one line, so that a failure tells which row it came from.
    for (const std::string& a : b.arguments) shown += a + " ";
    EXPECT_EQ(parsed.action, Action::UsageError) << shown;
    EXPECT_NE(parsed.error.find(b.named), std::string::npos) << shown << "-> " << parsed.error;
  }
}

// Paced above the ladder's top, a wait for a key would spin between the
// visits: those speeds run as max, as --help says.
TEST(WindowOptions, SpeedsAboveTheFastestPacedStepAreMax) {
  // The edge lies between 1048576, still paced, and 1048577, the first to become max.
  // 18446744073709551615 is the largest 64-bit value; the two longer numbers do not fit in 64
  // bits, yet must run as max rather than be refused or wrap round to a small speed.
  const struct {
    const char* given;
    std::uint64_t speed;
  } cases[] = {
      {"1", 1},
      {"1000", 1000},
      {"1048576", kFastestPacedSpeed},
      {"1048577", kUnlimitedSpeed},
      {"1000000000", kUnlimitedSpeed},
      {"99999999999", kUnlimitedSpeed},
      {"18446744073709551615", kUnlimitedSpeed},
      // Any speed above the top step is max, also one of too many digits.
      {"99999999999999999999", kUnlimitedSpeed},
      {"123456789012345678901234567890", kUnlimitedSpeed},
      {"max", kUnlimitedSpeed},
  };
  for (const auto& c : cases) {
    const QuolbrinCommandLine read = ParseQuolbrinCommandLine({"--speed", c.given});
    ASSERT_EQ(read.parsed.action, Action::Run) << c.given << ": " << read.parsed.error;
    EXPECT_EQ(read.window.speed, c.speed) << c.given;
  }
  // The help spells the limit out in digits, so a change to kFastestPacedSpeed has to reach this
  // text too.
  EXPECT_NE(HelpText(QuolbrinOptions()).find("any N above 1048576"), std::string::npos);
}

TEST(WindowOptions, HelpNamesThemAndTheWindowsKeys) {
  const std::string help = HelpText(QuolbrinOptions());
  for (const char* text : {"--speed", "--scale", "--aspect", "--fullscreen", "F11", "F12", "F5", "PageUp", "PageDown"})
    EXPECT_NE(help.find(text), std::string::npos) << text;
}

}  // namespace
