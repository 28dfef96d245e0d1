#include "screen/machine.h"

#include "screen/keyboard.h"
#include "screen/palette.h"

Machine* machine = nullptr;

void KeyboardBuffer::push(KeyString key) {
  if (count == ring.size()) {
    std::vector<KeyString> larger(ring.size() * 2);
    for (std::size_t i = 0; i < count; ++i) larger[i] = ring[(head + i) % ring.size()];
    ring.swap(larger);
    head = 0;
  }
  ring[(head + count) % ring.size()] = key;
  ++count;
}

MachineState::MachineState(bool sixteenColourCapable)
    : pages{std::vector<std::uint8_t>(kScreenWidth * kScreenHeight),
            std::vector<std::uint8_t>(kScreenWidth * kScreenHeight)},
      sixteenColour(sixteenColourCapable) {
  // Power-on: 16 colours where the hardware has them, eight otherwise.
  colourMode = sixteenColourCapable ? 1 : 0;
  LoadDefaultPalette(*this);
}

void TypeKey(MachineState& state, KeyString key) {
  if (state.holdPending && !state.holdReleased) {
    state.holdReleased = true;  // the press that ends a hold is consumed
  } else {
    state.keys.push(key);
  }
}

void TypeBreak(MachineState& state) {
  state.breakPending = true;
  state.stepsUntilService = 0;
}

void TypePause(MachineState& state) {
  if (state.holdPending) {
    state.holdReleased = true;
  } else {
    state.holdPending = true;
    state.holdReleased = false;
  }
  state.stepsUntilService = 0;
}

void RequestEnd(MachineState& state) {
  state.endRequested = true;
  state.stepsUntilService = 0;
}

ChangedArea TakeChangedArea(MachineState& state) {
  const ChangedArea taken = state.changed;
  state.changed = ChangedArea{ScreenRect{}, ScreenRect{}};
  return taken;
}
