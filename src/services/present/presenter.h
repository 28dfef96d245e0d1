#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "screen/compose.h"
#include "screen/machine.h"
#include "services/pace/screen_damage.h"

// What the last frame showed of the state: enough to tell whether the next
// would show something new.
struct FrameMark {
  std::uint64_t shownChanges = UINT64_MAX;  // state.display.changes at the last frame
  BlinkPhase shownBlink = BlinkPhase::Shown;
};

// Whether a frame at `milliseconds` shows something new: the services
// changed the screen, or the blink has turned while some text blinks. A turn
// while nothing blinks is taken as shown.
bool FramePending(FrameMark& mark, const MachineState& state, std::uint64_t milliseconds);

// The screen as a front end shows it, and when it has something new to
// show. A frame composes again only what changed since the last one (what
// the services changed, and the blinking cells when the blink has turned)
// and hands on only the tiles of it that look different; the front end
// uploads those. Times are milliseconds of a steady clock, as BlinkPhaseAt
// takes them. Allocates nothing once made.
struct Presenter : FrameMark {
  // The screen as shown since the last frame, and the one being composed:
  // kScreenWidth x kScreenHeight pixels of 0xRRGGBB. A new upload is black.
  std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::vector<std::uint32_t> next = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  ScreenDamage damage;       // to compose again at the next frame
  ScreenDamage shownDamage;  // composed, and different from what was shown
  bool exposed = true;       // the whole picture is to be drawn again, whatever changed
};

// The upload holds nothing yet, not even black: every tile is handed on
// the first time it is composed.
void ForgetShown(Presenter& presenter);

// The same, or the picture was exposed.
bool FramePending(Presenter& presenter, const MachineState& state, std::uint64_t milliseconds);

// Gathers what the services changed so far. At every visit of a paced run,
// so that a frame composes the few cells drawn since the last one and not
// the rectangle around them all.
void TakeChanges(Presenter& presenter, MachineState& state);

// A frame as ComposeFrame leaves it in Presenter::frame.
struct ComposedFrame {
  BlinkPhase blink;
  // The rectangles of whole tiles that differ from the frame before; they
  // live until the next ComposeFrame.
  std::span<const ScreenRect> changed;
  bool whole;  // the picture was exposed: it is to be drawn whole
};

// Composes the frame at `milliseconds` and takes it as shown.
ComposedFrame ComposeFrame(Presenter& presenter, MachineState& state, std::uint64_t milliseconds);

// How long a wait that nothing else wakes may last, in milliseconds: at most
// `longest`, and while some text blinks until just past the blink's next turn.
std::uint64_t WaitUntilBlinkTurns(const MachineState& state, std::uint64_t milliseconds, std::uint64_t longest);
