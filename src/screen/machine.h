#pragma once
#include <cstdint>
#include <vector>

#include "screen/drawing_caches.h"
#include "screen/key_string.h"

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;

// One character cell of the text screen. A double-byte character fills two
// cells: both hold its Shift-JIS code, the left one as half 1, the right one
// as half 2.
struct TextCell {
  std::uint16_t code = ' ';
  std::uint8_t attribute = 7;
  std::uint8_t half = 0;
  bool operator==(const TextCell&) const = default;
};

// Stands for a byte sequence that is not valid Shift-JIS.
inline constexpr std::uint16_t kReplacementCode = 0xFFFF;

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The keys typed and not yet read, oldest first. It grows rather than drop a
// key; reading never allocates.
struct KeyboardBuffer {
  std::vector<KeyString> ring = std::vector<KeyString>(64);
  std::size_t head = 0, count = 0;

  bool empty() const { return count == 0; }
  void push(KeyString key);
  KeyString pop() {
    KeyString key = ring[head];
    head = (head + 1) % ring.size();
    --count;
    return key;
  }
};

// A rectangle of graphics pixels (x, y) or of text cells (column - 1,
// row - 1), both corners included; empty while right < left.
struct ScreenRect {
  std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  bool empty() const { return right < left; }
  bool operator==(const ScreenRect&) const = default;
};
inline constexpr ScreenRect kAllPixels{0, 0, kScreenWidth - 1, kScreenHeight - 1};
inline constexpr ScreenRect kAllCells{0, 0, kTextColumns - 1, kTextRows - 1};

// Widens `area` to take in the rectangle from (left, top) to (right, bottom),
// which the caller has kept on the screen. Once the area is wide, as it is
// while the board runs, nothing is stored.
inline void Widen(ScreenRect& area, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (left < area.left) area.left = left;
  if (top < area.top) area.top = top;
  if (right > area.right) area.right = right;
  if (bottom > area.bottom) area.bottom = bottom;
}
inline void Widen(ScreenRect& area, const ScreenRect& more) {
  Widen(area, more.left, more.top, more.right, more.bottom);
}

// Where the screen may look different since a host last took the area: the
// graphics pixels written on either page or recoloured by the palette, and
// the text cells written. A new machine has everything changed.
struct ChangedArea {
  ScreenRect pixels = kAllPixels;
  ScreenRect cells = kAllCells;
};

// Everything the program draws on and reads: plain data that the services
// change and the hosts show.
struct MachineState {
  explicit MachineState(bool sixteenColourCapable);

  // What is shown: the graphics, the palette and the text screen.
  struct Display {
    // Graphics: two pages of colour numbers, row by row.
    std::vector<std::uint8_t> pages[2];
    std::int16_t mode = 0, colourMode = 0, activePage = 0, displayPage = 0;
    // 12-bit 0xRGB values with 16 colours; digital colours 0-7 with eight.
    std::uint16_t palette[16] = {};
    std::int16_t foregroundColour = 7;
    bool graphicsShown = true;

    // Text screen, row by row from row 1.
    TextCell text[kTextRows][kTextColumns];
    std::int16_t cursorRow = 1, cursorColumn = 1;
    std::int16_t textColour = 7;
    bool functionKeyRowShown = false, cursorShown = false;

    // Counts every change to what is shown, so a host can tell when to redraw.
    std::uint64_t changes = 0;
    ChangedArea changed;
  } display;

  bool sixteenColour = false;  // the capability, fixed at power-on

  // The input, changed by the hosts only through TypeKey, TypeBreak,
  // TypePause and RequestEnd.
  struct Input {
    KeyboardBuffer keys;
    bool breakPending = false;  // STOP or CTRL+C typed
    bool holdPending = false;   // CTRL+S typed, not yet released
    bool holdReleased = false;  // the press that ends the hold came
    bool endRequested = false;  // the host asks the run to end as EndProgram does
  } input;

  // When the machine is called, set by the machine itself.
  struct Schedule {
    std::uint64_t polls = 0;  // PollKey calls so far
    // PollKey calls the machine's keyboardPolled() once polls reaches this.
    std::uint64_t pollAttention = UINT64_MAX;
    // The program's steps count down to the next visit to the machine.
    std::int32_t stepsUntilService = 0;
  } schedule;

  // Every key, break and pause typed so far: an observer that sees it
  // unchanged knows that no key has come in between. Last, so that the
  // fields that the program's every step reads keep their places.
  std::uint64_t keysTyped = 0;

  std::uint8_t* plane() { return display.pages[display.activePage].data(); }
  const std::uint8_t* shownPlane() const { return display.pages[display.displayPage].data(); }
};

// What a step counts down from before the machine is visited again.
inline constexpr std::int32_t kServiceInterval = 4096;

// The one seam between the program and the computer it runs on. The
// services change `state` directly and call these hooks only rarely.
class Machine {
 public:
  explicit Machine(bool sixteenColourCapable) : state(sixteenColourCapable) {}
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  MachineState state;
  DrawingCaches drawing;

  // PollKey has made state.polls polls and reached state.pollAttention: type
  // the keys now due, pace the run, or power off (throw ProgramEnd).
  virtual void keyboardPolled() = 0;
  // Every kServiceInterval steps: take in the host's events and signals.
  virtual void service() = 0;
  // The program holds until a key comes (state.holdReleased or
  // state.breakPending). Returns at once if either is set already.
  virtual void waitForKey() = 0;
  virtual TimeOfDay timeOfDay() = 0;
};

// Typing, as the hosts do it: an ordinary key into the buffer, the break and
// pause keys past it. They take effect at the program's next step.
void TypeKey(MachineState& state, KeyString key);
void TypeBreak(MachineState& state);
void TypePause(MachineState& state);
// The host asks the run to end as EndProgram ends it, at the next step.
void RequestEnd(MachineState& state);

// What changed on the screen since the last call (everything at the first),
// so that a host redraws only that; the area starts empty again.
ChangedArea TakeChangedArea(MachineState& state);
