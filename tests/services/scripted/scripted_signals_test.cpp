// The signals reach the run through the machine that every host shares: a
// host's machine that never looks at them still breaks or ends the run at
// one, wherever the program is, and the record keeps its key.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/main_flow.h"
#include "services/keys/key_record.h"
#include "services/keys/key_script.h"
#include "services/scripted/front_end.h"
#include "services/system/signals.h"

namespace {

// Where the signal comes: during a visit, during the host's share of a poll,
// or while the program holds (CTRL+S) with no key left to release it.
enum class When { Visit, Poll, Hold };

// A host that knows nothing of signals; it raises one (as the handler
// would, by its flag) once the run is under way.
class SignalledMachine final : public ScriptedMachine {
 public:
  SignalledMachine(const char* script, When when, volatile std::sig_atomic_t& flag)
      : ScriptedMachine(MachineSettings{true, TimeOfDay{12, 0, 0, 0}, ParseKeyScript(script).keys, 200000}),
        when_(when),
        flag_(flag) {
    scheduleNextLook();
  }

 private:
  void raiseOnce() {
    if (raised_) return;
    raised_ = true;
    flag_ = 1;
  }
  void visited() override {
    if (when_ == When::Visit && state.schedule.polls > 1000) raiseOnce();
  }
  void polled() override {
    if (when_ == When::Poll && state.schedule.polls == 500) raiseOnce();
  }
  std::uint64_t nextVisitPoll() const override { return state.schedule.polls + 1; }
  void waitInHold() override {
    if (holdOver() || typeScriptKeyInHold()) return;
    if (when_ != When::Hold || raised_) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    raiseOnce();
  }
  TimeOfDay localTime() override { return TimeOfDay{12, 0, 0, 0}; }

  When when_;
  volatile std::sig_atomic_t& flag_;
  bool raised_ = false;
};

TEST(ScriptedMachine, ASignalReachesTheRunWhateverTheHost) {
  struct Case {
    const char* name;
    const char* script;
    When when;
    bool end;  // SIGTERM's flag, else SIGINT's
    ProgramEnd::Reason reason;
    ScriptKey::Kind typed;
  };
  const Case cases[] = {
      {"break at a visit", "0", When::Visit, false, ProgramEnd::Reason::Break, ScriptKey::Kind::Break},
      {"end at a visit", "0", When::Visit, true, ProgramEnd::Reason::Ended, ScriptKey::Kind::End},
      {"break at a poll", "0", When::Poll, false, ProgramEnd::Reason::Break, ScriptKey::Kind::Break},
      {"end in a hold", "0,@50,ctrl-s", When::Hold, true, ProgramEnd::Reason::Ended, ScriptKey::Kind::End},
      {"break in a hold", "0,@50,ctrl-s", When::Hold, false, ProgramEnd::Reason::Break, ScriptKey::Kind::Break},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    interruptSignalled = 0;
    endSignalled = 0;
    SignalledMachine machine(c.script, c.when, c.end ? endSignalled : interruptSignalled);
    ProgramEnd::Reason reason = ProgramEnd::Reason::PoweredOff;
    RunProgram(machine, &reason);
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(interruptSignalled || endSignalled) << "taken once";
    const KeyRecord record = machine.record();
    ASSERT_GT(record.count, 0u);
    EXPECT_EQ(record.keys[record.count - 1].kind, c.typed) << "the record keeps it last";
    EXPECT_LT(record.keys[record.count - 1].at, std::uint64_t{200000});
  }
  interruptSignalled = 0;
  endSignalled = 0;
}

}  // namespace
