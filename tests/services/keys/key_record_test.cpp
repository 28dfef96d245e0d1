// The record of a run: its keys written back as a script and a key file, and
// a host's live keys, typed whenever the host has them, replayed exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "screen/compose.h"
#include "screen/failure.h"
#include "services/keys/key_file.h"
#include "services/keys/key_record.h"
#include "services/options/command_line.h"
#include "services/scripted/headless_machine.h"
#include "services/scripted/scripted_machine.h"

namespace {

KeyRecord RecordOf(const KeyScriptResult& script) {
  return KeyRecord{script.clock, script.keys.data(), script.keys.size(), std::nullopt};
}

TEST(KeyRecord, EveryKeyCodeReadsBackAsItself) {
  std::vector<KeyString> keys{KeyString{}};
  for (int b = 0; b < 256; ++b) keys.push_back(KeyString::Char(static_cast<std::uint8_t>(b)));
  for (int b = 0; b < 256; ++b) keys.push_back(KeyString::Special(static_cast<std::uint8_t>(b)));
  for (const int lead : {0x81, 0x82, 0x88, 0x9F, 0xE0, 0xFC})
    for (const int trail : {0x40, 0x7E, 0x80, 0xA0, 0xFC})
      keys.push_back(KeyString{2, {std::uint8_t(lead), std::uint8_t(trail)}});
  for (const KeyString& key : keys) {
    const std::string token = KeyToken(ScriptKey{ScriptKey::Kind::Key, key, 0});
    SCOPED_TRACE(token);
    std::uint64_t at = 0;
    std::vector<ScriptKey> read;
    ASSERT_EQ(ReadKeyToken(token, at, read), "");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].kind, ScriptKey::Kind::Key);
    EXPECT_TRUE(read[0].key == key);
    // The token never holds what would split it or start a comment.
    EXPECT_EQ(token.find_first_of(",# \t\r\n"), std::string::npos);
  }
}

struct NormalCase {
  const char* script;
  const char* normal;  // KeyScriptText of its keys
  const char* lines;   // KeyFileText's lines after the clock
};

const NormalCase kNormalCases[] = {
    {"", "", ""},
    {"0", "0", "0\n"},
    {"@0,0,@0,a", "0,a", "0,a\n"},
    {"@5,@7,a,b,@7,c,@9,esc", "@7,a,b,c,@9,esc", "@7,a,b,c\n@9,esc\n"},
    {"ctrl-c,stop,ctrl-s,none,end", "stop,stop,ctrl-s,none,end", "stop,stop,ctrl-s,none,end\n"},
    {"#,comma,space,0x2C,0x23,0x20,0x41", "hash,comma,space,comma,hash,space,A",
     "hash,comma,space,comma,hash,space,A\n"},
    {"0x0d,0x1B,0x0048,0x004b,0x004D,0x0050", "enter,esc,up,left,right,down", "enter,esc,up,left,right,down\n"},
    {"0x08,0x09,0xb1,0x82a0,0x003B", "0x08,0x09,0xB1,0x82A0,0x003B", "0x08,0x09,0xB1,0x82A0,0x003B\n"},
};

TEST(KeyRecord, ScriptsAndKeyFilesAreWrittenNormalisedAndReadBackTheSame) {
  const std::string head = "# Quolbrin keys: quolbrin --keys-file FILE replays the run\n";
  for (const NormalCase& c : kNormalCases) {
    SCOPED_TRACE(c.script);
    KeyScriptResult script = ParseKeyScript(c.script);
    ASSERT_EQ(script.error, "");
    EXPECT_EQ(KeyScriptText(RecordOf(script)), c.normal);
    script.clock = TimeOfDay{7, 8, 9, 1};
    const std::string file = KeyFileText(RecordOf(script));
    EXPECT_EQ(file, head + "# the clock: --clock 07:08:09.01\nclock 07:08:09.01\n" + c.lines);
    // Read back, the same keys and clock, and written again the same bytes.
    const KeyScriptResult read = ParseKeyFile(file);
    ASSERT_EQ(read.error, "");
    ASSERT_TRUE(read.clock);
    EXPECT_EQ(KeyFileText(RecordOf(read)), file);
    EXPECT_EQ(KeyScriptText(RecordOf(ParseKeyScript(c.normal))), c.normal);
  }
  KeyScriptResult unread = ParseKeyScript("a");
  EXPECT_EQ(KeyFileText(RecordOf(unread)), head + "# the clock: the program never read it\na\n");
  const KeyRecord off{std::nullopt, unread.keys.data(), 1, 300};
  EXPECT_EQ(KeyScriptText(off), "a,@300,off");
}

// However many keys come at one count, the lines stay short enough for
// --keys-file to read (a line of 1000 keys is at most 7 KB): the count goes
// on over the lines after its own.
TEST(KeyRecord, ManyKeysAtOneCountGoOnOverLinesOfAThousand) {
  std::vector<ScriptKey> keys(2500, ScriptKey{ScriptKey::Kind::Key, KeyString::Char('a'), 7});
  keys.push_back(ScriptKey{ScriptKey::Kind::Key, kKeyEsc, 9});
  const KeyRecord record{std::nullopt, keys.data(), keys.size(), std::nullopt};
  const std::string file = KeyFileText(record);
  std::string tail = file.substr(file.find("never read it\n") + 14);
  const std::string thousand = [] {
    std::string line = "a";
    for (int i = 1; i < 1000; ++i) line += ",a";
    return line;
  }();
  const std::string half = thousand.substr(0, 999);
  EXPECT_EQ(tail, "@7," + thousand + "\n" + thousand + "\n" + half + "\n@9,esc\n");
  const KeyScriptResult read = ParseKeyFile(file);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.keys.size(), keys.size());
  EXPECT_EQ(read.keys[2499].at, 7u);
  EXPECT_EQ(KeyFileText(RecordOf(read)), file);
}

struct ClockLineCase {
  const char* text;
  const char* error;  // "" when it reads
  const char* clock;  // then the clock read, or "" for none
};

const ClockLineCase kClockLineCases[] = {
    {"clock 12:34:56.78\n0", "", "12:34:56.78"},
    {"  clock\t01:02:03 # the start\n0", "", "01:02:03.00"},
    {"0\n@5,a\nclock 23:59:59.99", "", "23:59:59.99"},
    {"0,clock", "line 1, column 3: unknown key name: 'clock'", ""},
    // The word and its time are apart; run together, or alone, it is a key.
    {"clock12:34:56", "line 1, column 1: unknown key name: 'clock12:34:56'", ""},
    {"a\n  clock # the time?", "line 2, column 3: unknown key name: 'clock'", ""},
    {"a\nclock 24:00:00", "line 2, column 7: not a time of day HH:MM:SS[.cc]: '24:00:00'", ""},
    {"clock 1:2:3", "line 1, column 7: not a time of day HH:MM:SS[.cc]: '1:2:3'", ""},
    {"clock 12:00:00\n\nclock 12:00:00", "line 3, column 1: a second clock line", ""},
    {"@3\n  0x8", "line 2, column 3: unknown key name: '0x8'", ""},
};

TEST(KeyFile, AClockLineGivesTheClockAndBadOnesSayWhere) {
  for (const ClockLineCase& c : kClockLineCases) {
    SCOPED_TRACE(c.text);
    const KeyScriptResult read = ParseKeyFile(c.text);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.clock ? ClockText(*read.clock) : "", c.clock);
  }
}

struct ClockTextCase {
  TimeOfDay clock;
  const char* text;
};

// The first and the last hundredth of a day, and every field's digits
// apart, so that a field written in another's place shows.
const ClockTextCase kClockTexts[] = {
    {{0, 0, 0, 0}, "00:00:00.00"},     {{23, 59, 59, 99}, "23:59:59.99"}, {{1, 2, 3, 4}, "01:02:03.04"},
    {{12, 34, 56, 78}, "12:34:56.78"}, {{9, 10, 0, 90}, "09:10:00.90"},
};

TEST(ClockText, TwoDigitsAFieldAndReadsBack) {
  for (const ClockTextCase& c : kClockTexts) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ClockText(c.clock), c.text);
    const std::optional<TimeOfDay> read = ParseClock(c.text);
    ASSERT_TRUE(read);
    EXPECT_EQ(ClockText(*read), c.text);
  }
}

// A host's keys as they come to it: each is typed by the host once the
// program has made `poll` polls, at a service visit or a poll (whichever
// the case asks), or at once while the program holds.
struct LiveKey {
  std::uint64_t poll;
  ScriptKey::Kind kind;
  KeyString key;
};

enum class TypedAt { Service, Poll };

// A window without the window: keys typed as the window types them, at
// moments of its own rather than the script's.
class LiveMachine final : public ScriptedMachine {
 public:
  LiveMachine(std::vector<LiveKey> keys, TypedAt at, std::optional<std::uint64_t> polls)
      : ScriptedMachine(MachineSettings{true, TimeOfDay{12, 0, 0, 0}, {}, polls, kDefaultSpeed}),
        keys_(std::move(keys)),
        at_(at) {
    scheduleNextLook();
  }

  void visited() override {
    if (at_ == TypedAt::Service) typeDue();
  }
  void waitInHold() override {
    if (holdOver() || typeScriptKeyInHold()) return;
    if (next_ == keys_.size()) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    type(keys_[next_++]);
  }

 private:
  void polled() override {
    if (at_ == TypedAt::Poll) typeDue();
  }
  std::uint64_t nextVisitPoll() const override { return state.schedule.polls + 1; }
  TimeOfDay localTime() override { return TimeOfDay{}; }

  void typeDue() {
    while (next_ < keys_.size() && keys_[next_].poll <= state.schedule.polls) type(keys_[next_++]);
  }
  void type(const LiveKey& k) {
    switch (k.kind) {
      case ScriptKey::Kind::Key: typeKey(k.key); break;
      case ScriptKey::Kind::Break: typeBreak(); break;
      case ScriptKey::Kind::Pause: typePause(); break;
      case ScriptKey::Kind::End: requestEnd(); break;
      case ScriptKey::Kind::PowerOff: break;
    }
  }

  std::vector<LiveKey> keys_;
  TypedAt at_;
  std::size_t next_ = 0;
};

std::vector<std::uint32_t> Screen(const MachineState& s) {
  std::vector<std::uint32_t> rgb(kScreenWidth * kScreenHeight);
  ComposeScreen(s, rgb.data());
  return rgb;
}

using Kind = ScriptKey::Kind;
constexpr std::uint64_t kInTheHold = UINT64_MAX;  // typed by the wait of a hold, whatever the count
const KeyString kZero = KeyString::Char('0'), kX = KeyString::Char('x');

struct LiveCase {
  const char* what;
  std::vector<LiveKey> keys;
  std::optional<std::uint64_t> polls;
  ProgramEnd::Reason how;
};

TEST(KeyRecord, AHostsKeysReplayExactlyWhereverTheHostTypedThem) {
  const LiveCase cases[] = {
      {"the quit prompt",
       {{0, Kind::Key, kZero}, {3000, Kind::Key, kKeyRight}, {6000, Kind::Key, kKeyEsc}, {6500, Kind::Key, kKeyEnter}},
       std::nullopt,
       ProgramEnd::Reason::Ended},
      {"a break on the running board",
       {{10, Kind::Key, kZero}, {3000, Kind::Key, kKeyUp}, {7777, Kind::Break, {}}},
       std::nullopt,
       ProgramEnd::Reason::Break},
      {"a hold, its release, then the close button",
       {{10, Kind::Key, kZero},
        {4000, Kind::Pause, {}},
        {kInTheHold, Kind::Key, kX},
        {4100, Kind::Key, kKeyLeft},
        {8000, Kind::End, {}}},
       std::nullopt,
       ProgramEnd::Reason::Ended},
      {"a hold released by a key that types nothing",
       {{10, Kind::Key, kZero}, {4000, Kind::Pause, {}}, {kInTheHold, Kind::Key, {}}, {6000, Kind::Break, {}}},
       std::nullopt,
       ProgramEnd::Reason::Break},
      {"the poll limit",
       {{10, Kind::Key, KeyString::Char('1')}, {2500, Kind::Key, kKeyDown}},
       9000,
       ProgramEnd::Reason::PoweredOff},
  };
  for (const LiveCase& c : cases) {
    for (const TypedAt at : {TypedAt::Service, TypedAt::Poll}) {
      SCOPED_TRACE(std::string(c.what) + (at == TypedAt::Service ? ", typed at service visits" : ", typed at polls"));
      LiveMachine live(c.keys, at, c.polls);
      ProgramEnd::Reason how = ProgramEnd::Reason::PoweredOff;
      RunObserved(live, &how);
      EXPECT_EQ(how, c.how);
      const std::string script = KeyScriptText(live.record());
      const std::string file = KeyFileText(live.record());
      ASSERT_EQ(live.record().count, c.keys.size()) << script;

      // Replayed without a limit: an "off" in the record brings its own.
      const KeyScriptResult parsed = ParseKeyFile(file);
      ASSERT_EQ(parsed.error, "") << file;
      HeadlessMachine replay(MachineSettings{true, parsed.clock, parsed.keys, std::nullopt});
      ProgramEnd::Reason replayed = ProgramEnd::Reason::PoweredOff;
      RunObserved(replay, &replayed);
      EXPECT_EQ(replayed, c.how) << script;
      EXPECT_EQ(replay.state.schedule.polls, live.state.schedule.polls) << script;
      EXPECT_TRUE(Screen(replay.state) == Screen(live.state)) << script;
      EXPECT_EQ(KeyFileText(replay.record()), file);
    }
  }
}

}  // namespace
