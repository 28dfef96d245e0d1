#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "screen/machine.h"
#include "services/keys/key_script.h"

// A --keys script and a --polls limit, played on a machine's keyboard as the
// program's poll count reaches them. Plain data, so that any machine can
// carry one.
struct ScriptPlayer {
  std::vector<ScriptKey> keys;
  std::optional<std::uint64_t> polls;  // powers off at the poll after these
  std::size_t next = 0;                // the script's next key to type
};

inline bool KeysLeft(const ScriptPlayer& player) { return player.next < player.keys.size(); }

// Takes the script's "off" keys out, lowering the poll limit to the
// earliest of their counts.
void FoldPowerOff(ScriptPlayer& player);

// Puts `key` among the keys still to type, after every one due no later, so
// that it is typed when a script's key of its count would be.
void InsertKey(ScriptPlayer& player, const ScriptKey& key);

// Types the next key of the script, due or not; there must be one left.
void TypeNextKey(ScriptPlayer& player, MachineState& state);

// Types the keys due after `polls` polls; a pause key stops the typing, so
// that the key after it ends the hold.
void TypeDueKeys(ScriptPlayer& player, MachineState& state, std::uint64_t polls);

// The poll at which the script next needs the machine: a key falls due after
// its count of polls, the power goes off after the last poll answered.
// UINT64_MAX when nothing is left to happen.
std::uint64_t NextScriptPoll(const ScriptPlayer& player);

// The poll just made is one more than the limit allows: it is not answered.
inline bool PastPollLimit(const ScriptPlayer& player, const MachineState& state) {
  return player.polls && state.schedule.polls > *player.polls;
}
