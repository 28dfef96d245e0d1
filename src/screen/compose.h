#pragma once
#include <cstdint>

#include "screen/machine.h"

// Blinking text is shown for kBlinkHalfPeriodMilliseconds, then hidden as
// long: about twice a second.
enum class BlinkPhase { Shown, Hidden };
inline constexpr std::uint64_t kBlinkHalfPeriodMilliseconds = 250;

// The phase at a time measured from any fixed start, such as a steady clock.
inline BlinkPhase BlinkPhaseAt(std::uint64_t milliseconds) {
  return milliseconds / kBlinkHalfPeriodMilliseconds % 2 == 0 ? BlinkPhase::Shown : BlinkPhase::Hidden;
}

// Whether the blink's turns change the screen: some blinking cell sets a
// pixel, its glyph's or, in reverse video, the rest of its cell's. A blinking
// space in normal video shows nothing either way. Every host asks this.
bool TextBlinks(const MachineState& state);

// The text cells (column - 1, row - 1) whose pixels the blink's turns
// change, as TextBlinks tells them; empty when nothing blinks.
ScreenRect BlinkingCells(const MachineState& state);

// The pixels that a rectangle of text cells covers.
ScreenRect CellPixels(const ScreenRect& cells);

// The text colours 0-7 at full intensity, whatever the palette: 0xRRGGBB.
std::uint32_t TextColourRgb(int attribute);

// The screen as a person sees it, kScreenWidth x kScreenHeight pixels of
// 0xRRGGBB, row by row: the displayed graphics page through the palette,
// with the text screen in front of it. A pixel that a cell's glyph sets shows
// the text colour and every other pixel the graphics; reverse video swaps
// the two, and blinking cells show only the graphics in the hidden phase.
// Allocates nothing.
void ComposeScreen(const MachineState& state, std::uint32_t* rgb, BlinkPhase blink = BlinkPhase::Shown);

// ComposeScreen for the pixels inside `area` only, clipped to the screen;
// the rest of `rgb` keeps what it held. A host that composes what the
// changed area names, and the blinking cells when the phase turns, keeps
// the screen that a whole compose would give at a fraction of its cost.
void ComposeArea(const MachineState& state, std::uint32_t* rgb, BlinkPhase blink, const ScreenRect& area);
