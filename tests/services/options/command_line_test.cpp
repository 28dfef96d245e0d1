/*
 * Turns lists of argument strings into parsed command lines and checks what comes out: the action
 * chosen, the options filled in, or the text of the error. The first tests go through
 * ParseQuolbrinCommandLine and so through the program's own options, while the last two hand
 * ParseCommandLine small tables of their own to pin the rules that hold for any table. Refused
 * command lines stand in kUsageCases, which one loop runs through; their accepted neighbours at
 * the same bounds stand in a test beside it. Results are read action first, because the options
 * mean something only when the action is Run, and the error text is printed when it is not. No
 * test leaves state for another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "main/option_table.h"
#include "services/options/command_line.h"
#include "support/arguments.h"

namespace {

using Action = ParsedCommandLine::Action;

// The same options are parsed twice, once as two arguments ("--polls", "5") and once joined
// ("--polls=5"), and both spellings must give equal results. The flags at the front take no value,
// so they stay as they are in both rounds.
TEST(CommandLine, ValuesSeparateOrAfterEquals) {
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "--opt=value" : "--opt value");
    std::vector<std::string> arguments{"--headless", "--eight-colour", "--stats"};
    auto add = [&](const std::string& name, const std::string& value) {
      support::AddOption(arguments, name, value, joined);
    };
    add("--clock", "12:34:56.78");
    // "@5" is no key of its own: it sets the poll for the key after it. The script therefore gives
    // two entries, "0" and "right", and the second one has `at` equal to 5.
    add("--keys", "0,@5,right");
    // 2^64 - 1, the largest count the option's 64 bits hold. One more, 18446744073709551616, is
    // refused in kUsageCases.
    add("--polls", "18446744073709551615");
    // The value has an '=' itself. Joined, the argument reads "--screenshot=a=b.png" and must be
    // split at the first '=' only, or the file name would lose its front.
    add("--screenshot", "a=b.png");
    const QuolbrinCommandLine read = ParseQuolbrinCommandLine(arguments);
    ASSERT_EQ(read.parsed.action, Action::Run) << read.parsed.error;
    const Options& o = read.parsed.options;
    EXPECT_TRUE(read.headless.chosen);
    EXPECT_TRUE(o.eightColour);
    EXPECT_TRUE(o.stats);
    // Stops the test here if the clock is absent, since the lines below dereference it.
    ASSERT_TRUE(o.clock);
    EXPECT_EQ(o.clock->hour, 12);
    EXPECT_EQ(o.clock->minute, 34);
    EXPECT_EQ(o.clock->second, 56);
    EXPECT_EQ(o.clock->hundredths, 78);
    ASSERT_EQ(o.keys.size(), 2u);
    EXPECT_EQ(o.keys[1].at, 5u);
    EXPECT_EQ(o.polls, std::optional<std::uint64_t>(UINT64_MAX));
    EXPECT_EQ(o.screenshot, std::optional<std::string>("a=b.png"));
  }
}

// An empty command line is a valid run, not an error. The optional values stay unset rather than
// zero, so that later code can tell "not given" from a value such as --polls 0.
TEST(CommandLine, Defaults) {
  const ParsedCommandLine parsed = ParseQuolbrinCommandLine({}).parsed;
  EXPECT_EQ(parsed.action, Action::Run);
  EXPECT_FALSE(parsed.options.eightColour);
  EXPECT_FALSE(parsed.options.stats);
  EXPECT_FALSE(parsed.options.clock);
  EXPECT_FALSE(parsed.options.polls);
  EXPECT_FALSE(parsed.options.screenshot);
  EXPECT_TRUE(parsed.options.keys.empty());
}

// Zero polls is a value that was given, so the optional must hold 0 and not be empty. The clock is
// tried at both ends of the day; 24:00:00, just past the last one, is among the usage errors.
TEST(CommandLine, PollsZeroAndClockLimits) {
  ParsedCommandLine parsed = ParseQuolbrinCommandLine({"--polls", "0", "--clock", "23:59:59.99"}).parsed;
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_EQ(parsed.options.polls, std::optional<std::uint64_t>(0));
  EXPECT_EQ(parsed.options.clock->hour, 23);
  EXPECT_EQ(parsed.options.clock->hundredths, 99);
  // The hundredths may be left out and then count as 0. When the point is there, two digits must
  // follow: "12:00:00.5" and "12:00:00." are both refused in kUsageCases.
  parsed = ParseQuolbrinCommandLine({"--clock=00:00:00"}).parsed;
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_EQ(parsed.options.clock->hour + parsed.options.clock->minute + parsed.options.clock->second +
                parsed.options.clock->hundredths,
            0);
}

// Help wins over version even when it comes second, and over a run's options given before it, so
// the parser cannot simply stop at the first of the two that it meets.
TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(ParseQuolbrinCommandLine({"--help"}).parsed.action, Action::Help);
  EXPECT_EQ(ParseQuolbrinCommandLine({"--version"}).parsed.action, Action::Version);
  EXPECT_EQ(ParseQuolbrinCommandLine({"--version", "--help"}).parsed.action, Action::Help);
  EXPECT_EQ(ParseQuolbrinCommandLine({"--polls", "5", "--help"}).parsed.action, Action::Help);
  // The GNU programs' short names, shown in --help beside the long ones.
  EXPECT_EQ(ParseQuolbrinCommandLine({"-h"}).parsed.action, Action::Help);
  EXPECT_EQ(ParseQuolbrinCommandLine({"-V"}).parsed.action, Action::Version);
  EXPECT_EQ(ParseQuolbrinCommandLine({"-V", "-h"}).parsed.action, Action::Help);
  // The short name takes no value, just as --help=me is refused for the long one.
  EXPECT_EQ(ParseQuolbrinCommandLine({"-h=1"}).parsed.action, Action::UsageError);
  const std::string help = HelpText(QuolbrinOptions());
  for (const char* option : {"--headless", "--clock", "--eight-colour", "--keys", "--polls", "--screenshot", "--stats",
                             "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // Only the native program has the study; the page, which shows this help
  // too, must not offer it.
  EXPECT_EQ(help.find("study"), std::string::npos);
  // The second argument adds the study's usage line; the call above leaves it out and must get a
  // text without the word.
  EXPECT_NE(HelpText(QuolbrinOptions(), true).find("\n  or:  quolbrin study [OPTION]...\n"), std::string::npos);
  // rfind with position 0 can match only at the very start, so this checks a prefix.
  EXPECT_EQ(std::string(VersionText()).rfind("quolbrin ", 0), 0u);
  // The newline and two spaces tie the match to the start of a row in the option list, so that a
  // mention of --help elsewhere in the text cannot satisfy it.
  EXPECT_NE(help.find("\n  -h, --help "), std::string::npos) << help;
  EXPECT_NE(help.find("\n  -V, --version "), std::string::npos) << help;
}

// `named` is searched for as a part of the error, not compared with the whole. A row can thus ask
// for as little as the option's name or as much as the full wording, and the quotes in "'5x'" show
// that the value is repeated exactly as typed.
struct UsageCase {
  std::vector<std::string> arguments;
  const char* named;  // what the one-line error must show
};

// Each row is parsed by itself and must end in a usage error. Many sit one step past a limit, so
// moving a limit means changing the row here and its accepted neighbour in
// RecordingOptionsWithinTheirBounds together. Some arguments appear twice on purpose, once for the
// value shown and once for the message: 18446744073709551616 must be both quoted and answered with
// the largest count allowed.
const UsageCase kUsageCases[] = {
    {{"--bogus"}, "'--bogus'"},
    {{"--record-every", "0"}, "--record-every"},
    {{"--trace-every", "x"}, "--trace-every"},
    {{"--trace", ""}, "--trace"},
    {{"--record="}, "--record"},
    {{"--record", "run.png"}, "GIF only (FILE.gif, or - for standard output), not 'run.png'"},
    {{"--record", "dir/.gif"}, "'dir/.gif'"},
    {{"--record-speed", "0"}, "--record-speed"},
    {{"--record-speed", "1.2.3"}, "'1.2.3'"},
    {{"--record-speed", "-2"}, "'-2'"},
    {{"--record-quiet", "0.001"}, "--record-quiet"},
    {{"--record-quiet", "x"}, "'x'"},
    {{"--record-from", "-1"}, "--record-from"},
    // Every frame within one GIF delay, 655.35 s: slow motion stops at a
    // thousandth, and --record-every at 655350 polls a frame per unit of speed.
    {{"--record-speed", "0.000000000000000000000000000001"}, "--record-speed: not a speed from 0.001 to 100000"},
    {{"--record-speed", "0.0009"}, "'0.0009'"},
    {{"--record-speed", "100001"}, "'100001'"},
    {{"--record-every", "655351"}, "at most 655350 times the speed"},
    {{"--record-every", "656", "--record-speed", "0.001"}, "--record-every: 656 polls"},
    {{"--record-speed", "0.5", "--record-every", "327676"}, "--record-speed 0.5"},
    {{"--record-every", "65535000001"}, "'65535000001'"},
    {{"--record-every", "18446744073709551616"}, "--record-every"},
    // Headless, nothing but --record can use them.
    {{"--headless", "--record-every", "5"}, "option '--record-every' needs --record FILE.gif"},
    {{"--headless", "--record-from", "5"}, "option '--record-from' needs --record"},
    {{"--record-speed", "2", "--headless"}, "option '--record-speed' needs --record"},
    {{"--headless", "--record-quiet", "1", "--trace", "t.csv"}, "option '--record-quiet' needs --record"},
    {{"--headless", "--record-crop", "board"}, "option '--record-crop' needs --record"},
    {{"--headless", "--record-scale", "2"}, "option '--record-scale' needs --record"},
    {{"--headless", "--screenshot-crop", "board"}, "option '--screenshot-crop' needs --screenshot"},
    // A recording's view: two crops, and scales that bound its frames' size.
    {{"--record-scale", "0"}, "--record-scale: not a scale from 1 to 8: '0'"},
    {{"--record-scale", "9"}, "--record-scale: not a scale from 1 to 8: '9'"},
    {{"--record-scale", "x"}, "--record-scale: not a scale from 1 to 8: 'x'"},
    {{"--record-scale", "-1"}, "'-1'"},
    {{"--record-scale", "18446744073709551616"}, "--record-scale"},
    {{"--record-crop", "moon"}, "--record-crop: not board or screen: 'moon'"},
    {{"--record-crop", ""}, "--record-crop"},
    {{"--screenshot-crop", "Board"}, "--screenshot-crop: not board or screen: 'Board'"},
    // An output named only by an extension would be a hidden file.
    {{"--screenshot", ".png"}, "--screenshot: needs a file name, not only an extension: '.png'"},
    {{"--save-keys", "dir/.keys"}, "--save-keys: needs a file name, not only an extension"},
    {{"--trace", ".csv"}, "--trace: needs a file name, not only an extension"},
    {{"--record", ".gif"}, "--record: needs a file name, not only an extension"},
    {{"--screenshot", "dir/."}, "not only an extension: 'dir/.'"},
    {{"--bogus=1"}, "'--bogus'"},
    {{"-x"}, "unknown option '-x'"},
    {{"-hV"}, "unknown option '-hV'"},
    // Nothing before the '=' to name: the argument itself.
    {{"--=x"}, "unknown option '--=x'"},
    {{"--="}, "unknown option '--='"},
    {{"stray"}, "'stray'"},
    {{"--", "stray"}, "'stray'"},
    {{"--polls"}, "--polls"},
    {{"--headless", "--clock"}, "--clock"},
    {{"--keys"}, "--keys"},
    {{"--screenshot"}, "--screenshot"},
    {{"--screenshot="}, "--screenshot"},
    {{"--stats=yes"}, "--stats"},
    {{"--headless="}, "--headless"},
    {{"--eight-colour=1"}, "--eight-colour"},
    {{"--help=me"}, "--help"},
    {{"--clock", "25:00:00"}, "'25:00:00'"},
    {{"--clock", "24:00:00"}, "'24:00:00'"},
    {{"--clock", "12:60:00"}, "'12:60:00'"},
    {{"--clock", "12:00:60"}, "'12:00:60'"},
    {{"--clock", "12:00"}, "'12:00'"},
    {{"--clock", "12:00:00.5"}, "'12:00:00.5'"},
    {{"--clock", "12:00:00.123"}, "'12:00:00.123'"},
    {{"--clock", "12:00:00."}, "'12:00:00.'"},
    {{"--clock", "1:00:00"}, "'1:00:00'"},
    {{"--clock", "12-00-00"}, "'12-00-00'"},
    {{"--clock", "+1:00:00"}, "'+1:00:00'"},
    {{"--clock="}, "--clock"},
    {{"--polls", "many"}, "'many'"},
    {{"--polls", ""}, "--polls"},
    {{"--polls", "-1"}, "'-1'"},
    {{"--polls", "+5"}, "'+5'"},
    {{"--polls", " 5"}, "' 5'"},
    {{"--polls", "5x"}, "'5x'"},
    {{"--polls", "1e3"}, "'1e3'"},
    {{"--polls", "18446744073709551616"}, "'18446744073709551616'"},
    {{"--polls=99999999999999999999999"}, "'99999999999999999999999'"},
    {{"--keys", "0,,1"}, "--keys"},
    {{"--keys=0,@x"}, "'@x'"},
    {{"--keys", "0,bogus"}, "'bogus'"},
    // Digits, only too many: the message says the largest.
    {{"--polls", "18446744073709551616"}, "--polls: too large: at most 18446744073709551615"},
    {{"--keys", "@18446744073709551616"}, "too large: at most 18446744073709551615"},
    {{"--scale", "17"}, "--scale: too large: at most 16"},
    {{"--scale", "99999999999999999999"}, "--scale: too large: at most 16"},
    {{"--keys-file"}, "--keys-file"},
    {{"--keys-file="}, "--keys-file: needs a file name"},
    {{"--keys", "0", "--keys-file", "k"}, "'--keys' and '--keys-file'"},
    {{"--keys-file", "k", "--keys="}, "'--keys' and '--keys-file'"},
};

// The bounds themselves are allowed, and the options that shape a
// recording stand with one, in the window (for F9 too) and the page's query.
TEST(CommandLine, RecordingOptionsWithinTheirBounds) {
  // The largest --record-every is 655350 times the speed. At 0.001 that is 655.35, so 655 passes
  // and 656 is refused; at the default speed 1 it is 655350 itself; at 100000 it is 65535000000.
  // The rows without --headless give recording options with no --record, which is refused only
  // when headless. ".hidden.keys" passes because a name, ".hidden", is left before the extension,
  // unlike ".keys" alone.
  const std::vector<std::vector<std::string>> allowed = {
      {"--headless", "--record", "r.gif", "--record-speed", "0.001", "--record-every", "655"},
      {"--headless", "--record", "r.gif", "--record-every", "655350"},
      {"--headless", "--record", "r.gif", "--record-speed", "100000", "--record-every", "65535000000"},
      {"--headless", "--record", "r.gif", "--record-from", "5", "--record-quiet", "600"},
      {"--record-speed", "0.5", "--record-quiet", "1"},
      {"--record-every", "40", "--record-from", "3"},
      {"--screenshot", "a.b.png", "--trace", "-", "--save-keys", ".hidden.keys"},
      {"--headless", "--record", "r.gif", "--record-crop", "board", "--record-scale", "8"},
      {"--headless", "--record", "r.gif", "--record-crop", "screen", "--record-scale", "1"},
      {"--headless", "--screenshot", "s.png", "--screenshot-crop", "board"},
      {"--record-crop", "board", "--record-scale", "2", "--screenshot-crop", "screen"},
  };
  for (const std::vector<std::string>& arguments : allowed) {
    const ParsedCommandLine parsed = ParseQuolbrinCommandLine(arguments).parsed;
    EXPECT_EQ(parsed.action, Action::Run) << arguments.front() << " ... " << arguments.back() << ": " << parsed.error;
  }
}

// A lone "-" after --keys-file is its value, neither an option nor a stray argument. The parser
// hands the name on as written.
TEST(CommandLine, KeysFileIsNamedForTheRunToRead) {
  for (const bool joined : {false, true}) {
    std::vector<std::string> arguments{"--headless"};
    support::AddOption(arguments, "--keys-file", "-", joined);
    const ParsedCommandLine parsed = ParseQuolbrinCommandLine(arguments).parsed;
    ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
    EXPECT_EQ(parsed.options.keysFile, std::optional<std::string>("-"));
  }
}

TEST(CommandLine, UsageErrorsNameTheBadArgument) {
  for (const UsageCase& c : kUsageCases) {
    // Brackets around each argument make empty ones and spaces visible in a failure: {"--polls", "
    // 5"} shows as [--polls][ 5].
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const ParsedCommandLine parsed = ParseQuolbrinCommandLine(c.arguments).parsed;
    EXPECT_EQ(parsed.action, Action::UsageError);
    // The whole error is printed on a mismatch, since `named` is usually only a piece of it.
    EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
  }
}

// A front end's rows write the struct handed for them, and no other; one
// given without its struct is refused rather than written nowhere. The
// short names stand for long ones that the table has, and no others.
TEST(CommandLine, EachPartsRowsWriteTheirOwnStruct) {
  // Counters rather than flags, so that a row run twice for one argument, or once for two, would
  // show.
  struct Own {
    int a = 0, b = 0;
  };
  static const OptionRow kRows[] = {
      {"--a", nullptr, kEveryHost, "",
       [](void* f, const std::string&) -> std::string {
         // The struct arrives as a void pointer and is cast back with no check of its type, so the
         // pointer paired with kRows in the parse call must be to an Own.
         ++static_cast<Own*>(f)->a;
         return "";
       }},
      {"--help", nullptr, kEveryHost, "",
       [](void* f, const std::string&) -> std::string {
         ++static_cast<Own*>(f)->b;
         return "";
       }},
  };
  const OptionTable table = JoinOptionRows({kRows});
  Own own;
  // "-h" is looked up as "--help", which in this table is an ordinary row: it counts in b and the
  // action stays Run. The two "--a" count in a, giving 2 and 1.
  const ParsedCommandLine parsed = ParseCommandLine(table, {"--a", "-h", "--a"}, {{kRows, &own}});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_EQ(own.a, 2);
  EXPECT_EQ(own.b, 1);
  // No struct is paired with the rows here, so the option is known but refused, with a different
  // message from that of an unknown one.
  EXPECT_EQ(ParseCommandLine(table, {"--a"}).error, "option '--a' is not read here");
  // "-V" stands for "--version", which this table lacks. The error shows the short name as it was
  // typed.
  EXPECT_EQ(ParseCommandLine(table, {"-V"}, {{kRows, &own}}).error, "unknown option '-V'");
}

// A command that takes operands keeps the arguments that are no options in
// their order, "-" among them, and all after "--" as they are; one that
// takes none refuses the first.
TEST(CommandLine, OperandsWhereTheCommandTakesThem) {
  // Unlike the null in the rows of the test before, the "V" makes --a take a value, so it uses up
  // the argument after it.
  static const OptionRow kRows[] = {
      {"--a", "V", kEveryHost, "", [](void*, const std::string&) -> std::string { return ""; }},
  };
  const OptionTable table = JoinOptionRows({kRows});
  // The row's function ignores its pointer, but rows with no struct paired to them are refused, so
  // any object will do.
  int fields = 0;
  // "1" goes to the first --a as its value and "y.csv" to the joined one, so neither is an
  // operand. The "--" ends the options and is dropped itself; the "--a" and "-x" after it are
  // plain operands.
  const std::vector<std::string> arguments = {"x.csv", "--a", "1", "-", "--a=y.csv", "z.csv", "--", "--a", "-x"};
  const ParsedCommandLine taken = ParseCommandLine(table, arguments, {{kRows, &fields}}, CommandOperands::Taken);
  ASSERT_EQ(taken.action, Action::Run) << taken.error;
  EXPECT_EQ(taken.operands, std::vector<std::string>({"x.csv", "-", "z.csv", "--a", "-x"}));
  // The two uses of --a before "--" are both counted, though they are the same option; the one
  // after it is not.
  EXPECT_EQ(taken.given.size(), 2u);
  // Taking operands does not let an unknown option pass as one: before any "--", a leading dash
  // still makes "-x" an option.
  EXPECT_EQ(ParseCommandLine(table, {"-x", "y"}, {{kRows, &fields}}, CommandOperands::Taken).error,
            "unknown option '-x'");
  // With the last argument left out, operands are refused. The error names "x.csv", the first of
  // them, and none are handed back in the result.
  const ParsedCommandLine none = ParseCommandLine(table, arguments, {{kRows, &fields}});
  EXPECT_EQ(none.action, Action::UsageError);
  EXPECT_EQ(none.error, "unexpected argument 'x.csv'");
  EXPECT_TRUE(none.operands.empty());
}

}  // namespace
