// The page's portable parts: its query string as a command line, its key
// events as the machine's keys, and its pace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/page/web_keys.h"
#include "host/page/web_pace.h"
#include "host/page/web_query.h"
#include "main/option_table.h"
#include "services/options/command_line.h"

namespace {

using Strings = std::vector<std::string>;

// One row pairs a query string with command line arguments, and the two tables below use the pair
// differently. In kQueries the arguments are exactly what QueryArguments must return. In kWrong
// they are a command line that must fail with the same message as the query.
struct QueryCase {
  const char* query;
  Strings arguments;
};

// Each pair between '&' marks turns into one argument with "--" in front, and the decoding covers
// names as well as values: "?eight%2Dcolour" gives "--eight-colour". A '%' without two hex digits
// after it stays as it is, so "%zz%4" passes through whole.
const QueryCase kQueries[] = {
    {"", {}},
    {"?", {}},
    {"?clock=12:34:56.78&keys=0,@500,right&speed=max&eight-colour",
     {"--clock=12:34:56.78", "--keys=0,@500,right", "--speed=max", "--eight-colour"}},
    {"polls=5", {"--polls=5"}},                             // no '?'
    {"?&&polls=5&", {"--polls=5"}},                         // empty pairs dropped
    {"?clock=", {"--clock="}},                              // an empty value stays one
    {"?keys=0%2C%40500%2Cright", {"--keys=0,@500,right"}},  // percent-encoded
    {"?keys=a+b", {"--keys=a b"}},                          // '+' as a space
    {"?keys=%zz%4", {"--keys=%zz%4"}},                      // not an escape: kept
    {"?keys=x=y", {"--keys=x=y"}},                          // only the first '=' splits
    {"?eight%2Dcolour", {"--eight-colour"}},
};

TEST(QueryArguments, PairsBecomeLongOptions) {
  for (const QueryCase& c : kQueries) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(QueryArguments(c.query), c.arguments);
  }
}

// The page and the command line read the same options with the same words.
TEST(QueryArguments, ParsedAsTheCommandLine) {
  const PageCommandLine read = ParsePageArguments(QueryArguments("?clock=07:08:09&keys=0,up&polls=9&speed=max"));
  const ParsedCommandLine& run = read.parsed;
  // ASSERT rather than EXPECT, because the option values mean nothing after a failed parse; the
  // parser's message is printed with the failure.
  ASSERT_EQ(run.action, ParsedCommandLine::Action::Run) << run.error;
  EXPECT_EQ(run.options.polls, std::optional<std::uint64_t>(9));
  EXPECT_EQ(read.page.speed, kUnlimitedSpeed);
  ASSERT_EQ(run.options.keys.size(), 2u);
  // The queries reach the parser as "--name=value", while most rows here give the name and the
  // value as two words, so the message must not depend on the spelling. "--eight-colour=1" keeps
  // its '=' because the error lies in giving that option a value at all.
  const QueryCase kWrong[] = {
      {"?clock=25:00:00", {"--clock", "25:00:00"}},
      {"?polls=x", {"--polls", "x"}},
      {"?nonsense", {"--nonsense"}},
      {"?eight-colour=1", {"--eight-colour=1"}},
      {"?keys=0,,up", {"--keys", "0,,up"}},
      // The recording's bounds hold for the page's query as for the command line.
      {"?keys=0&speed=max&record-every=40&record-speed=0.000000000000000000000000000001",
       {"--keys", "0", "--record-speed", "0.000000000000000000000000000001"}},
      {"?record-every=1000000", {"--record-every", "1000000"}},
  };
  for (const QueryCase& c : kWrong) {
    SCOPED_TRACE(c.query);
    const ParsedCommandLine page = ParsePageArguments(QueryArguments(c.query)).parsed;
    const ParsedCommandLine commandLine = ParseQuolbrinCommandLine(c.arguments).parsed;
    EXPECT_EQ(page.action, ParsedCommandLine::Action::UsageError);
    // Without this, the comparison below would also pass if both messages were empty.
    EXPECT_FALSE(page.error.empty());
    EXPECT_EQ(page.error, commandLine.error);
  }
}

// Every printable key, the query's own marks among them ('&', '=', '+', '%',
// '#', '?'), comes back from the link as the same key at the same count.
TEST(LinkQuery, GivesBackTheClockTheKeysAndThePoint) {
  // The script starts with a plain key and a count, then takes each character from '!' to '~' as a
  // key of its own. The comma separates the script's items, so the loop skips it and the word
  // "comma" stands for it further down.
  std::string script = "0,@7";
  for (int c = '!'; c <= '~'; ++c)
    if (c != ',') script += std::string(",") + static_cast<char>(c);
  // The keys that are not one printable character: named ones, a two-byte code, "none" and a Ctrl
  // key. They have to survive the link too.
  script += ",space,comma,0x82A0,none,ctrl-s,end";
  const KeyScriptResult keys = ParseKeyScript(script);
  ASSERT_EQ(keys.error, "");
  for (const bool sixteenColour : {true, false}) {
    SCOPED_TRACE(sixteenColour);
    // The record holds a pointer into keys.keys and a length, not the keys themselves, so keys
    // must outlive it.
    const KeyRecord record{TimeOfDay{1, 2, 3, 4}, keys.keys.data(), keys.keys.size(), 900};
    const std::string query = LinkQuery(record, sixteenColour, 901);
    const std::size_t from = query.find("keys=") + 5;
    // If keys is the last pair, find gives npos. The length is then still huge, and substr cuts it
    // at the end of the string.
    const std::string value = query.substr(from, query.find('&', from) - from);
    // The first of the marks found in the value must be a '%', so no bare '&', '+' or '#' comes
    // before the first escape. What follows that escape is covered by the round trip below: a bare
    // '&' would split the pair and a bare '+' would come back as a space.
    EXPECT_EQ(value.find_first_of("#&?+= %"), value.find('%')) << value;
    const PageCommandLine read = ParsePageArguments(QueryArguments("?" + query));
    const ParsedCommandLine& page = read.parsed;
    ASSERT_EQ(page.action, ParsedCommandLine::Action::Run) << page.error;
    EXPECT_EQ(FirstOptionNotFor(page, kPageHost), nullptr);
    // Both key lists are compared as script text, which shows keys and counts together. The record
    // read back leaves its last member empty where the original has 900, so the text must not
    // depend on that member.
    EXPECT_EQ(KeyScriptText(KeyRecord{page.options.clock, page.options.keys.data(), page.options.keys.size(), {}}),
              KeyScriptText(record));
    // A lost clock becomes "" here and fails the comparison, instead of an empty optional being
    // read.
    EXPECT_EQ(page.options.clock ? ClockText(*page.options.clock) : "", "01:02:03.04");
    EXPECT_EQ(read.page.fastUntil, std::optional<std::uint64_t>(901));
    EXPECT_EQ(page.options.eightColour, !sixteenColour);
  }
  EXPECT_EQ(LinkQuery(KeyRecord{}, true, 0), "") << "a run that saw nothing links to a fresh page";
}

// One browser key event and what it must become. The typed member is compared only when kind is
// Type; the other rows leave it empty.
struct DomKeyCase {
  const char* key;
  DomModifiers modifiers;
  PageKey::Kind kind;
  KeyString typed;
};

// The flags stand in the order Ctrl, Alt, Meta. AltGr is Ctrl and Alt together, which is how a
// browser may report it, so a mapping that looked at Ctrl alone would take AltGr+'@' for a
// shortcut and type nothing.
constexpr DomModifiers kNone{}, kCtrl{true, false, false}, kAlt{false, true, false}, kAltGr{true, true, false},
    kMeta{false, false, true};

// The key text is UTF-8 and the typed bytes are Shift-JIS. Half-width kana lie at a fixed
// distance: U+FF61 less 0xFEC0 is 0xA1, and U+FF9F less 0xFEC0 is 0xDF. The same letter can change
// kind with its modifier: 'c' with Ctrl is Break, but with Meta it is left to the browser.
const DomKeyCase kDomKeys[] = {
    {"ArrowUp", kNone, PageKey::Kind::Type, kKeyUp},
    {"ArrowDown", kNone, PageKey::Kind::Type, kKeyDown},
    {"ArrowLeft", kNone, PageKey::Kind::Type, kKeyLeft},
    {"ArrowRight", kNone, PageKey::Kind::Type, kKeyRight},
    {"Escape", kNone, PageKey::Kind::Type, kKeyEsc},
    {"Enter", kNone, PageKey::Kind::Type, kKeyEnter},
    {"Backspace", kNone, PageKey::Kind::Type, KeyString::Char(8)},
    {"Tab", kNone, PageKey::Kind::Type, KeyString::Char(9)},
    {"0", kNone, PageKey::Kind::Type, KeyString::Char('0')},
    {" ", kNone, PageKey::Kind::Type, KeyString::Char(' ')},
    {"~", kNone, PageKey::Kind::Type, KeyString::Char('~')},
    {"A", kNone, PageKey::Kind::Type, KeyString::Char('A')},
    {"@", kAltGr, PageKey::Kind::Type, KeyString::Char('@')},             // AltGr types
    {"\xEF\xBD\xA1", kNone, PageKey::Kind::Type, KeyString::Char(0xA1)},  // U+FF61, the first kana
    {"\xEF\xBE\x9F", kNone, PageKey::Kind::Type, KeyString::Char(0xDF)},  // U+FF9F, the last
    {"Pause", kNone, PageKey::Kind::Break, {}},
    {"Cancel", kCtrl, PageKey::Kind::Break, {}},  // Ctrl+Break
    {"c", kCtrl, PageKey::Kind::Break, {}},
    {"C", kCtrl, PageKey::Kind::Break, {}},
    {"s", kCtrl, PageKey::Kind::Pause, {}},
    {"S", kCtrl, PageKey::Kind::Pause, {}},
    {"PageUp", kNone, PageKey::Kind::Faster, {}},
    {"PageDown", kNone, PageKey::Kind::Slower, {}},
    {"F11", kNone, PageKey::Kind::Fullscreen, {}},
    {"F2", kNone, PageKey::Kind::Screenshot, {}},
    {"F12", kNone, PageKey::Kind::Screenshot, {}},
    {"F9", kNone, PageKey::Kind::Record, {}},
    {"Shift", kNone, PageKey::Kind::Modifier, {}},
    {"Control", kCtrl, PageKey::Kind::Modifier, {}},
    {"CapsLock", kNone, PageKey::Kind::Modifier, {}},
    // The browser's own.
    {"a", kCtrl, PageKey::Kind::Ignored, {}},
    {"c", kMeta, PageKey::Kind::Ignored, {}},
    {"f", kAlt, PageKey::Kind::Ignored, {}},
    {"F5", kNone, PageKey::Kind::Ignored, {}},
    {"\xC3\xA9", kNone, PageKey::Kind::Ignored, {}},                           // é: not the machine's
    {"\xE3\x81\x82", kNone, PageKey::Kind::Type, KeyString{2, {0x82, 0xA0}}},  // あ, as the window types it
    {"ab", kNone, PageKey::Kind::Ignored, {}},
    {"\x7F", kNone, PageKey::Kind::Ignored, {}},
    {"\xEF\xBD", kNone, PageKey::Kind::Ignored, {}},  // cut short
    {"", kNone, PageKey::Kind::Ignored, {}},
};

TEST(MapDomKey, AsTheWindowMapsItsKeys) {
  for (const DomKeyCase& c : kDomKeys) {
    SCOPED_TRACE(c.key);
    const PageKey k = MapDomKey(c.key, c.modifiers);
    EXPECT_EQ(k.kind, c.kind);
    if (c.kind == PageKey::Kind::Type) {
      EXPECT_TRUE(k.key == c.typed);
    }
  }
}

// ?help names the options as the query string takes them, and none that the
// page refuses: each name in the help is checked against the parser itself.
TEST(PageHelpText, ListsOnlyWhatThePageTakes) {
  const std::string help = PageHelpText(QuolbrinOptions());
  const auto listed = [&help](const std::string& name) {
    // The newline put in front lets the first line of the help match like the others. The tab
    // after the name demands the whole name, so "record" is not found in the line of
    // "record-every".
    return ("\n" + help).find("\n" + name + '\t') != std::string::npos;
  };
  // Each name comes with a value its option accepts, or none for a plain switch, so that the
  // parser gets as far as recording it.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"clock", "=12:00:00"},
                                                                                    {"keys", "=0"},
                                                                                    {"speed", "=max"},
                                                                                    {"polls", "=5"},
                                                                                    {"eight-colour", ""},
                                                                                    {"fast-until", "=5"},
                                                                                    {"scale", "=2"},
                                                                                    {"until-settled", ""},
                                                                                    {"stats", ""},
                                                                                    {"headless", ""},
                                                                                    {"screenshot", "=a.png"},
                                                                                    {"keys-file", "=a.keys"},
                                                                                    {"save-keys", "=a.keys"},
                                                                                    {"record", "=a.gif"},
                                                                                    {"trace", "=a.csv"},
                                                                                    {"record-every", "=5"},
                                                                                    {"aspect", "=4:3"},
                                                                                    {"fullscreen", ""},
                                                                                    {"view", "=board"}}) {
    const ParsedCommandLine parsed = ParsePageArguments({"--" + name + value}).parsed;
    ASSERT_EQ(parsed.given.size(), 1u) << name << ": " << parsed.error;
    // The equality works both ways: an option the page takes but the help omits fails, and so does
    // one the help lists but the page refuses.
    EXPECT_EQ(listed(name), FirstOptionNotFor(parsed, kPageHost) == nullptr) << name << " in\n" << help;
  }
  // A help line is name, tab, value, tab, description. An option without a value keeps both tabs,
  // hence the two in a row after until-settled.
  EXPECT_NE(help.find("\nclock\tHH:MM:SS[.cc]\tthe time of day"), std::string::npos) << help;
  EXPECT_NE(help.find("\nuntil-settled\t\tpower off at"), std::string::npos) << help;
  EXPECT_EQ(help.find("--"), std::string::npos) << help;
  // Nothing of the command line's own: no exit status, stream or machine.
  for (const char* other : {"exit", "stderr", "headless", "display"})
    EXPECT_EQ(help.find(other), std::string::npos) << other << " in\n" << help;
}

// ?view is the page's own: the query takes it, the command line does not.
TEST(PageOptionRows, ViewIsThePagesAlone) {
  const struct {
    const char* argument;
    PageView view;
    const char* error;
  } cases[] = {{"--view=board", PageView::Board, ""},
               {"--view=screen", PageView::Screen, ""},
               {"--clock=12:00:00", PageView::Auto, ""},
               {"--view=side", PageView::Auto, "--view: not board or screen: 'side'"},
               {"--view=", PageView::Auto, "--view: not board or screen: ''"}};
  for (const auto& c : cases) {
    const PageCommandLine read = ParsePageArguments({c.argument});
    EXPECT_EQ(read.parsed.error, c.error) << c.argument;
    // The view is compared only where no error is expected, so Auto in the two failing rows is
    // just a filler. In the clock row it is the real expectation: the view when the query names
    // none.
    if (!*c.error) {
      EXPECT_EQ(read.page.view, c.view) << c.argument;
    }
  }
  EXPECT_EQ(ParseQuolbrinCommandLine({"--view=board"}).parsed.action, ParsedCommandLine::Action::UsageError);
  EXPECT_EQ(HelpText(QuolbrinOptions(), false).find("--view"), std::string::npos);
}

TEST(WebPace, PacedRunsUntilAheadThenWaitsForAFrame) {
  WebPace pace;
  // 1000 polls a second from poll 100 at time 0 makes poll n due at n - 100 milliseconds. Poll 105
  // is due at 5 ms and may run then, while 106 must wait. By 16 ms everything up to poll 116 is
  // due.
  SetPace(pace, 1000, 100, 0.0);
  EXPECT_EQ(pace.pollsPerVisit, 1u);
  EXPECT_EQ(PaceVisit(pace, 100, 0.0), PaceStep::Run);  // poll 100 was due at the start
  EXPECT_EQ(PaceVisit(pace, 105, 5.0), PaceStep::Run);
  EXPECT_EQ(PaceVisit(pace, 106, 5.0), PaceStep::WaitForFrame);  // due at 6 ms
  PaceResumed(pace, 16.0);
  EXPECT_EQ(PaceVisit(pace, 106, 16.0), PaceStep::Run);  // the frame's wait made up the time
  EXPECT_EQ(PaceVisit(pace, 116, 16.0), PaceStep::Run);
  EXPECT_EQ(PaceVisit(pace, 117, 16.0), PaceStep::WaitForFrame);
}

TEST(WebPace, PacedNeverKeepsTheBrowserLongerThanASlice) {
  WebPace pace;
  // At this speed poll 1000 is due at 1 ms and poll 2000 at 2 ms. The slice must be long enough
  // for both to be overdue by the visits below, so that only its end can bring the wait.
  SetPace(pace, 1000000, 0, 0.0);
  EXPECT_EQ(pace.pollsPerVisit, 1000u);
  EXPECT_EQ(PaceVisit(pace, 1000, kPacedSliceMilliseconds - 0.5), PaceStep::Run);  // behind the pace
  EXPECT_EQ(PaceVisit(pace, 2000, kPacedSliceMilliseconds), PaceStep::WaitForFrame);
}

TEST(WebPace, FallenFarBehindStartsAfreshInsteadOfABurst) {
  WebPace pace;
  SetPace(pace, 1000, 0, 0.0);
  PaceResumed(pace, 5000.0);  // a hidden tab, say
  EXPECT_EQ(PaceVisit(pace, 1, 5000.0), PaceStep::Run);
  // PaceResumed is told only the time, so the new origin is taken in PaceVisit, which knows the
  // poll count. Poll 1 at 5000 ms becomes the start and poll 2 is due at 5001 ms. With the old
  // origin, thousands of polls would run at once to catch up.
  EXPECT_EQ(pace.pacer.originPolls, 1u);
  EXPECT_EQ(PaceVisit(pace, 2, 5000.5), PaceStep::WaitForFrame);  // due a millisecond after the new start
}

TEST(WebPace, UnlimitedYieldsEverySliceAndAdaptsItsVisits) {
  WebPace pace;
  SetPace(pace, kUnlimitedSpeed, 0, 0.0);
  // The starting interval is read from the pace rather than written out, so the test holds for
  // other starting values as long as doubling stays within the limit.
  const std::uint64_t first = pace.pollsPerVisit;
  EXPECT_EQ(PaceVisit(pace, first, 0.01), PaceStep::Run);
  EXPECT_EQ(pace.pollsPerVisit, first * 2);  // visits too close together
  // 4.99 ms have passed since the last visit, well over the half millisecond aimed at, so the
  // interval is halved again.
  EXPECT_EQ(PaceVisit(pace, 3 * first, 5.0), PaceStep::Run);
  EXPECT_EQ(pace.pollsPerVisit, first);  // too far apart
  // Visits half a millisecond apart keep the interval, until the slice is over.
  double now = 5.0;
  // The loop stops at most one visit's length before the end of the slice, so the visit that
  // yields is not a long gap and leaves the interval alone. The poll count passed is 0 because
  // without a speed limit only the times matter.
  while (now + kVisitMilliseconds < kUnlimitedSliceMilliseconds) {
    now += kVisitMilliseconds;
    EXPECT_EQ(PaceVisit(pace, 0, now), PaceStep::Run) << now;
  }
  EXPECT_EQ(PaceVisit(pace, 0, kUnlimitedSliceMilliseconds), PaceStep::Yield);
  EXPECT_EQ(pace.pollsPerVisit, first);
  // Resuming restarts both the slice and the gap measurement. Otherwise the visit at 100.5 ms
  // would count the whole absence as one gap and halve the interval.
  PaceResumed(pace, 100.0);
  EXPECT_EQ(PaceVisit(pace, 5 * first, 100.5), PaceStep::Run);  // the time away is no gap
  EXPECT_EQ(pace.pollsPerVisit, first);
  // With no time between these visits, each one asks for a doubling. 64 doublings would overflow a
  // 64-bit count, so the interval has to stop at its limit.
  for (int i = 0; i < 64; ++i) PaceVisit(pace, 0, 100.5);
  EXPECT_EQ(pace.pollsPerVisit, kMostPollsPerVisit);
}

}  // namespace
