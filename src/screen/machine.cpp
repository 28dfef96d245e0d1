/*
 * Feeds typed input into the machine's state and hands a host the area to redraw. Ordinary keys
 * queue in a ring that PollKey drains. Breaks, pauses and end requests set flags instead and zero
 * the step countdown, so that the program's next CheckBreakKeys calls ServiceMachine, which acts
 * on them.
 */
#include "screen/machine.h"

#include "screen/palette.h"

void KeyboardBuffer::push(KeyString key) {
  // A full ring is unrolled oldest first: with head 3 of 64, slots 3-63 are copied, then 0-2, and
  // head returns to 0.
  if (count == ring.size()) {
    std::vector<KeyString> larger(ring.size() * 2);
    for (std::size_t i = 0; i < count; ++i) larger[i] = ring[(head + i) % ring.size()];
    ring.swap(larger);
    head = 0;
  }
  ring[(head + count) % ring.size()] = key;
  ++count;
}

MachineState::MachineState(bool sixteenColourCapable) : sixteenColour(sixteenColourCapable) {
  for (auto& page : display.pages) page.assign(kScreenWidth * kScreenHeight, 0);
  // Power-on: 16 colours where the hardware has them, eight otherwise.
  display.colourMode = sixteenColourCapable ? 1 : 0;
  LoadDefaultPalette(*this);
}

void TypeKey(MachineState& state, KeyString key) {
  ++state.keysTyped;
  if (state.input.holdPending && !state.input.holdReleased) {
    state.input.holdReleased = true;  // the press that ends a hold is consumed
  } else {
    state.input.keys.push(key);
  }
}

void TypeBreak(MachineState& state) {
  ++state.keysTyped;
  state.input.breakPending = true;
  state.schedule.stepsUntilService = 0;
}

void TypePause(MachineState& state) {
  ++state.keysTyped;
  // A second pause during a hold releases it, as an ordinary key would.
  if (state.input.holdPending) {
    state.input.holdReleased = true;
  } else {
    state.input.holdPending = true;
    state.input.holdReleased = false;
  }
  state.schedule.stepsUntilService = 0;
}

void RequestEnd(MachineState& state) {
  state.input.endRequested = true;
  state.schedule.stepsUntilService = 0;
}

ChangedArea TakeChangedArea(MachineState& state) {
  const ChangedArea taken = state.display.changed;
  // The empty rectangles are spelled out because a plain ChangedArea{} means the whole screen.
  state.display.changed = ChangedArea{ScreenRect{}, ScreenRect{}};
  return taken;
}
