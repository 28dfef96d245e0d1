#include "services/record/frame_chooser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "screen/palette.h"
#include "services/options/recording_limits.h"

namespace {

constexpr std::size_t kScreenPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
// GIF delays are 16-bit centiseconds.
constexpr std::uint64_t kLongestDelayCs = kGifLongestDelayCs;
// 2^53: every centisecond below it is a double of its own.
constexpr double kLongestPlaybackCs = 9007199254740992.0;

void TakeColours(const MachineState& state, std::uint32_t (&colours)[kGifScreenColours]) {
  for (int i = 0; i < 16; ++i) colours[i] = EntryRgb(state, i);
  for (int i = 0; i < 8; ++i) colours[16 + i] = TextColourRgb(i);
}

// Marks a pixel of a frame's rectangle whose index is yet to be found.
constexpr std::uint8_t kUnmapped = 0xFF;

// The table index of a screen colour, the last one remembered: neighbouring
// pixels mostly share a colour.
struct ColourIndex {
  const std::uint32_t (&colours)[kGifScreenColours];
  std::uint32_t lastRgb = colours[0];
  std::uint8_t lastIndex = 0;
  std::uint8_t operator()(std::uint32_t rgb) {
    if (rgb != lastRgb) {
      lastRgb = rgb;
      lastIndex = 0;
      for (int i = 0; i < kGifScreenColours; ++i)
        if (colours[i] == rgb) {
          lastIndex = static_cast<std::uint8_t>(i);
          break;
        }
    }
    return lastIndex;
  }
};

struct Rect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < left; }
};

// The smallest rectangle outside which `a` and `b`, `width` pixels wide,
// agree.
Rect Difference(const std::uint32_t* a, const std::uint32_t* b, int width) {
  Rect r;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  int top = 0;
  while (top < kScreenHeight && std::memcmp(a + top * width, b + top * width, rowBytes) == 0) ++top;
  if (top == kScreenHeight) return r;
  int bottom = kScreenHeight - 1;
  while (std::memcmp(a + bottom * width, b + bottom * width, rowBytes) == 0) --bottom;
  int left = width, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint32_t* ra = a + y * width;
    const std::uint32_t* rb = b + y * width;
    // Most rows agree outside the rectangle found so far; memcmp tells so
    // faster than a loop.
    if (left > 0 && std::memcmp(ra, rb, static_cast<std::size_t>(left) * sizeof *ra) != 0)
      for (int x = 0; x < left; ++x)
        if (ra[x] != rb[x]) {
          left = x;
          break;
        }
    const int after = right + 1;
    if (after < width && std::memcmp(ra + after, rb + after, static_cast<std::size_t>(width - after) * sizeof *ra) != 0)
      for (int x = width - 1; x > right; --x)
        if (ra[x] != rb[x]) {
          right = x;
          break;
        }
  }
  return Rect{left, top, right, bottom};
}

bool Hand(FrameChooser& c, const ChosenFrame& f) {
  ++c.framesWritten;
  c.writtenCs += f.delayCs;
  return c.encoder.frame(c.encoder.user, f);
}

// A frame that changes nothing: it only carries a delay.
bool HandEmpty(FrameChooser& c, std::uint64_t delayCs) {
  c.indices[0] = kGifTransparentIndex;
  ChosenFrame f;
  f.width = f.height = 1;
  f.indices = c.indices.data();
  f.transparent = true;
  f.delayCs = static_cast<std::uint32_t>(delayCs);
  return Hand(c, f);
}

// Hands on c.pending, shown for `delayCs` (cut to the quiet limit), as the
// part that differs from what the file shows so far; delays beyond the
// 16-bit limit go on in empty frames.
bool HandPending(FrameChooser& c, std::uint64_t delayCs, std::uint64_t extraCs = 0) {
  if (c.settings.quietCs != 0 && delayCs > c.settings.quietCs) {
    c.cutCs += delayCs - c.settings.quietCs;
    delayCs = c.settings.quietCs;
  }
  delayCs += extraCs;
  const ChoiceScreen& s = c.pending;
  const int cropWidth = c.width;
  const Rect r = c.anyShown ? Difference(s.rgb.data(), c.shown.rgb.data(), cropWidth)
                            : Rect{0, 0, cropWidth - 1, kScreenHeight - 1};
  std::uint64_t first = std::min(delayCs, kLongestDelayCs);
  // Every piece of a split delay stays long enough to be shown as it is.
  if (delayCs - first > 0 && delayCs - first < kGifShortestDelayCs) first = delayCs - kGifShortestDelayCs;
  std::uint64_t rest = delayCs - first;
  if (r.empty()) {
    if (!HandEmpty(c, first)) return false;
  } else {
    const int width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    std::uint8_t* out = c.indices.data();
    ColourIndex index{s.colours};
    for (int y = r.top; y <= r.bottom; ++y, out += width) {
      const std::uint32_t* row = s.rgb.data() + y * cropWidth + r.left;
      if (!c.anyShown) {
        for (int x = 0; x < width; ++x) out[x] = index(row[x]);
        continue;
      }
      // Few pixels of the rectangle change: mark them in a loop that the
      // compiler vectorises, then look up only those.
      const std::uint32_t* before = c.shown.rgb.data() + y * cropWidth + r.left;
      for (int x = 0; x < width; ++x) out[x] = row[x] == before[x] ? kGifTransparentIndex : kUnmapped;
      const auto end = out + width;
      for (auto* p = static_cast<std::uint8_t*>(std::memchr(out, kUnmapped, static_cast<std::size_t>(width)));
           p != nullptr;
           p = static_cast<std::uint8_t*>(std::memchr(p + 1, kUnmapped, static_cast<std::size_t>(end - p - 1))))
        *p = index(row[p - out]);
    }
    // Scaled last, so that the choice and the comparisons cost the same at
    // every scale.
    const int scale = c.settings.view.scale;
    if (scale > 1) ScalePixels(c.indices.data(), width, height, scale, c.scaled.data());
    ChosenFrame f;
    f.left = r.left * scale;
    f.top = r.top * scale;
    f.width = width * scale;
    f.height = height * scale;
    f.indices = scale > 1 ? c.scaled.data() : c.indices.data();
    f.transparent = c.anyShown;
    f.local = std::memcmp(s.colours, c.global, sizeof c.global) != 0 ? s.colours : nullptr;
    f.delayCs = static_cast<std::uint32_t>(first);
    if (!Hand(c, f)) return false;
  }
  while (rest > 0) {
    std::uint64_t piece = std::min(rest, kLongestDelayCs);
    if (rest - piece > 0 && rest - piece < kGifShortestDelayCs) piece = rest - kGifShortestDelayCs;
    if (!HandEmpty(c, piece)) return false;
    rest -= piece;
  }
  return true;
}

// The playback centiseconds from the first frame to `ms`, rounded, less the
// quiet stretches cut: the total that the delays up to `ms` must reach.
std::uint64_t CentisecondsAt(const FrameChooser& c, std::uint64_t ms) {
  const double elapsed = static_cast<double>(std::max(ms, c.firstMs) - c.firstMs);
  // Beyond what llround can hold, and long past any run a recording can
  // follow: the clock stops there rather than wrap.
  const double exact = std::min(elapsed / (10.0 * c.settings.speed), kLongestPlaybackCs);
  const auto cs = static_cast<std::uint64_t>(std::llround(exact));
  return cs > c.cutCs ? cs - c.cutCs : 0;
}

}  // namespace

void StartChoosing(FrameChooser& c, FrameEncoder encoder, ChoiceSettings settings) {
  c.encoder = encoder;
  c.settings = settings;
  // Whoever asks (the page's own speed choice too), every frame's delay
  // stays within the bounds that the options promise.
  if (!(c.settings.speed > 0)) c.settings.speed = 1;
  c.settings.speed = std::clamp(c.settings.speed, kSlowestRecordSpeed, kFastestRecordSpeed);
  c.settings.view.scale = std::clamp(c.settings.view.scale, 1, kLargestRecordScale);
  c.width = CropWidth(c.settings.view.crop);
  const auto cropPixels = static_cast<std::size_t>(c.width) * kScreenHeight;
  for (ChoiceScreen* s : {&c.shown, &c.pending, &c.incoming}) s->rgb.assign(cropPixels, 0);
  c.composed.assign(c.settings.view.crop == ScreenCrop::Whole ? 0 : kScreenPixels, 0);
  c.indices.assign(cropPixels, 0);
  const auto scale = static_cast<std::size_t>(c.settings.view.scale);
  c.scaled.assign(scale > 1 ? cropPixels * scale * scale : 0, 0);
  c.anyShown = c.anyPending = c.openingGone = false;
  c.firstMs = 0;
  c.writtenCs = c.cutCs = 0;
  c.framesWritten = 0;
}

bool ChooseFrame(FrameChooser& c, const MachineState& state, BlinkPhase blink, std::uint64_t ms) {
  // Nothing shown has changed since the frame that is waiting.
  if (c.anyPending && state.display.changes == c.pending.changes && blink == c.pending.blink) return true;
  ChoiceScreen& in = c.incoming;
  if (c.composed.empty()) {
    ComposeScreen(state, in.rgb.data(), blink);
  } else {
    ComposeScreen(state, c.composed.data(), blink);
    CropScreen(c.composed.data(), c.settings.view.crop, in.rgb.data());
  }
  TakeColours(state, in.colours);
  in.changes = state.display.changes;
  in.blink = blink;
  if (!c.anyPending) {
    std::swap(c.pending, c.incoming);
    c.anyPending = true;
    c.firstMs = ms;
    // The file begins at once, so that one that cannot be written is told
    // at the first frame; the global table is the first frame's colours.
    std::memcpy(c.global, c.pending.colours, sizeof c.global);
    return c.encoder.begin(c.encoder.user, c.global);
  }
  if (in.rgb == c.pending.rgb) {
    c.pending.changes = in.changes;
    c.pending.blink = in.blink;
    return true;
  }
  const std::uint64_t due = CentisecondsAt(c, ms);
  const bool opening = !c.anyShown && !c.openingGone && due < c.settings.openingCs;
  if (opening || due < c.writtenCs + kGifShortestDelayCs) {
    // Too young to be shown: the new screen takes its place and its time.
    c.openingGone = c.openingGone || opening;
    std::swap(c.pending, c.incoming);
    return true;
  }
  if (!HandPending(c, due - c.writtenCs)) return false;
  std::swap(c.shown, c.pending);
  c.anyShown = true;
  std::swap(c.pending, c.incoming);
  return true;
}

bool FinishChoosing(FrameChooser& c, std::uint64_t endMs) {
  if (!c.anyPending) return false;
  const std::uint64_t due = CentisecondsAt(c, endMs);
  std::uint64_t delay = due > c.writtenCs ? due - c.writtenCs : 0;
  // The hold counts towards the shortest delay a frame can be shown for, so
  // that a last frame taken at the end plays no longer than the run did.
  if (delay + c.settings.lastHoldCs < kGifShortestDelayCs) delay = kGifShortestDelayCs - c.settings.lastHoldCs;
  if (!HandPending(c, delay, c.settings.lastHoldCs)) return false;
  std::swap(c.shown, c.pending);
  c.anyShown = true;
  c.anyPending = false;
  return true;
}
