/*
 * Plays a script against the poll count: `next` parts the keys already typed from those still to
 * come. Only the key at `next` is tested for being due, so the keys after it must stay in order of
 * their counts.
 */
#include "services/scripted/script_player.h"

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
    case ScriptKey::Kind::End: RequestEnd(state); break;
    case ScriptKey::Kind::PowerOff: break;  // folded into the limit before the run
  }
}

// With a limit of 250 and "off" keys at 300 and 200, the limit becomes 200. The other keys move
// forward in place, which works because `kept` never passes the key being read.
void FoldPowerOff(ScriptPlayer& player) {
  std::size_t kept = 0;
  for (const ScriptKey& key : player.keys) {
    if (key.kind != ScriptKey::Kind::PowerOff) {
      player.keys[kept++] = key;
    } else if (!player.polls || key.at < *player.polls) {
      player.polls = key.at;
    }
  }
  player.keys.resize(kept);
}

void InsertKey(ScriptPlayer& player, const ScriptKey& key) {
  // The search stops at `next`, so typed keys stay where they are. With 10, 20 and 30 still to
  // come, a new key for 20 goes just before 30.
  std::size_t at = player.keys.size();
  while (at > player.next && player.keys[at - 1].at > key.at) --at;
  player.keys.insert(player.keys.begin() + static_cast<std::ptrdiff_t>(at), key);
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
  // A key with count 100 needs poll 101, the first at which 100 polls lie behind.
  if (KeysLeft(player)) at = PollAfter(player.keys[player.next].at);
  if (player.polls && PollAfter(*player.polls) < at) at = PollAfter(*player.polls);
  return at;
}
