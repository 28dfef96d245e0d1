#include "host/common/script_player.h"

namespace {
// The poll after `polls` polls. A count of 2^64 - 1 is never reached, and
// must not wrap round to an attention that every poll would meet.
std::uint64_t PollAfter(std::uint64_t polls) { return polls == UINT64_MAX ? UINT64_MAX : polls + 1; }
}  // namespace

void TypeNextKey(ScriptPlayer& player, MachineState& state) {
  const ScriptKey& k = player.keys[player.next++];
  switch (k.kind) {
    case ScriptKey::Kind::Key: TypeKey(state, k.key); break;
    case ScriptKey::Kind::Break: TypeBreak(state); break;
    case ScriptKey::Kind::Pause: TypePause(state); break;
  }
}

void TypeDueKeys(ScriptPlayer& player, MachineState& state, std::uint64_t polls) {
  while (KeysLeft(player) && player.keys[player.next].at <= polls) {
    const bool pause = player.keys[player.next].kind == ScriptKey::Kind::Pause;
    TypeNextKey(player, state);
    if (pause) break;
  }
}

std::uint64_t NextScriptPoll(const ScriptPlayer& player) {
  std::uint64_t at = UINT64_MAX;
  if (KeysLeft(player)) at = PollAfter(player.keys[player.next].at);
  if (player.polls && PollAfter(*player.polls) < at) at = PollAfter(*player.polls);
  return at;
}
