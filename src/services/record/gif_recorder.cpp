#include "services/record/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "screen/palette.h"

namespace {

constexpr std::size_t kScreenPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
// GIF delays are 16-bit centiseconds.
constexpr std::uint64_t kLongestDelayCs = 65535;

void Fail(GifRecording& rec, std::string why) {
  if (rec.failed) return;
  rec.failed = true;
  rec.error = std::move(why);
}

int Output(GifFileType* gif, const GifByteType* data, int length) {
  auto& rec = *static_cast<GifRecording*>(gif->UserData);
  // An abandoned recording writes nothing more, not even giflib's trailer.
  if (rec.gif == nullptr) return length;
  if (rec.failed) return 0;
  errno = 0;
  if (!SinkWrite(rec.sink, data, static_cast<std::size_t>(length))) {
    const int why = errno;
    Fail(rec, why != 0 ? std::string("the recording could not be written: ") + std::strerror(why)
                       : std::string("the recording could not be written"));
    return 0;
  }
  return length;
}

// A giflib call that returned GIF_ERROR: a failed write has said why already.
bool Check(GifRecording& rec, int result) {
  if (result == GIF_OK) return !rec.failed;
  Fail(rec, std::string("the recording could not be encoded: ") + GifErrorString(rec.gif->Error));
  return false;
}

void TakeColours(const MachineState& state, std::uint32_t (&colours)[kGifScreenColours]) {
  for (int i = 0; i < 16; ++i) colours[i] = EntryRgb(state, i);
  for (int i = 0; i < 8; ++i) colours[16 + i] = TextColourRgb(i);
}

// giflib copies the table it is given, so one on the stack will do.
struct ColourTable {
  GifColorType colours[kGifTableSize] = {};
  ColorMapObject map{kGifTableSize, 5, false, colours};
  explicit ColourTable(const std::uint32_t (&rgb)[kGifScreenColours]) {
    for (int i = 0; i < kGifScreenColours; ++i)
      colours[i] = GifColorType{static_cast<GifByteType>(rgb[i] >> 16), static_cast<GifByteType>(rgb[i] >> 8),
                                static_cast<GifByteType>(rgb[i])};
  }
};

bool StartFile(GifRecording& rec) {
  int error = 0;
  rec.gif = EGifOpen(&rec, Output, &error);
  if (rec.gif == nullptr) {
    Fail(rec, std::string("the recording could not be started: ") + GifErrorString(error));
    return false;
  }
  EGifSetGifVersion(rec.gif, true);
  ColourTable table(rec.global);
  if (!Check(rec, EGifPutScreenDesc(rec.gif, kScreenWidth, kScreenHeight, 8, 0, &table.map))) return false;
  // Played in a loop, as shared animations are.
  static const GifByteType kLoopName[] = "NETSCAPE2.0";
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return Check(rec, EGifPutExtensionLeader(rec.gif, APPLICATION_EXT_FUNC_CODE)) &&
         Check(rec, EGifPutExtensionBlock(rec.gif, 11, kLoopName)) &&
         Check(rec, EGifPutExtensionBlock(rec.gif, 3, kLoopForever)) && Check(rec, EGifPutExtensionTrailer(rec.gif));
}

bool PutControl(GifRecording& rec, std::uint64_t delayCs, bool transparent) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = static_cast<int>(delayCs);
  gcb.TransparentColor = transparent ? kGifTransparentIndex : NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  const auto length = EGifGCBToExtension(&gcb, block);
  rec.writtenCs += delayCs;
  return Check(rec, EGifPutExtension(rec.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block));
}

// Frees giflib's copy of the last local table, which it would lose unfreed
// when a frame comes without one.
void DropLocalTable(GifRecording& rec) {
  if (rec.gif->Image.ColorMap == nullptr) return;
  GifFreeMapObject(rec.gif->Image.ColorMap);
  rec.gif->Image.ColorMap = nullptr;
}

// A frame that changes nothing: it only carries a delay.
bool PutEmptyFrame(GifRecording& rec, std::uint64_t delayCs) {
  if (!PutControl(rec, delayCs, true)) return false;
  DropLocalTable(rec);
  GifPixelType pixel = kGifTransparentIndex;
  ++rec.framesWritten;
  return Check(rec, EGifPutImageDesc(rec.gif, 0, 0, 1, 1, false, nullptr)) &&
         Check(rec, EGifPutLine(rec.gif, &pixel, 1));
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

// The smallest rectangle outside which `a` and `b` agree.
Rect Difference(const std::uint32_t* a, const std::uint32_t* b) {
  Rect r;
  const std::size_t rowBytes = kScreenWidth * sizeof(std::uint32_t);
  int top = 0;
  while (top < kScreenHeight && std::memcmp(a + top * kScreenWidth, b + top * kScreenWidth, rowBytes) == 0) ++top;
  if (top == kScreenHeight) return r;
  int bottom = kScreenHeight - 1;
  while (std::memcmp(a + bottom * kScreenWidth, b + bottom * kScreenWidth, rowBytes) == 0) --bottom;
  int left = kScreenWidth, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const std::uint32_t* ra = a + y * kScreenWidth;
    const std::uint32_t* rb = b + y * kScreenWidth;
    // Most rows agree outside the rectangle found so far; memcmp tells so
    // faster than a loop.
    if (left > 0 && std::memcmp(ra, rb, static_cast<std::size_t>(left) * sizeof *ra) != 0)
      for (int x = 0; x < left; ++x)
        if (ra[x] != rb[x]) {
          left = x;
          break;
        }
    const int after = right + 1;
    if (after < kScreenWidth &&
        std::memcmp(ra + after, rb + after, static_cast<std::size_t>(kScreenWidth - after) * sizeof *ra) != 0)
      for (int x = kScreenWidth - 1; x > right; --x)
        if (ra[x] != rb[x]) {
          right = x;
          break;
        }
  }
  return Rect{left, top, right, bottom};
}

// Writes rec.pending, shown for `delayCs`, as the part that differs from what
// the file shows so far; delays beyond the 16-bit limit go on in empty frames.
bool PutPending(GifRecording& rec, std::uint64_t delayCs) {
  const GifFrame& f = rec.pending;
  const Rect r =
      rec.anyShown ? Difference(f.rgb.data(), rec.shown.rgb.data()) : Rect{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  std::uint64_t first = std::min(delayCs, kLongestDelayCs);
  // Every piece of a split delay stays long enough to be shown as it is.
  if (delayCs - first > 0 && delayCs - first < kGifShortestDelayCs) first = delayCs - kGifShortestDelayCs;
  std::uint64_t rest = delayCs - first;
  if (r.empty()) {
    if (!PutEmptyFrame(rec, first)) return false;
  } else {
    if (!PutControl(rec, first, rec.anyShown)) return false;
    const int width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    std::uint8_t* out = rec.indices.data();
    ColourIndex index{f.colours};
    for (int y = r.top; y <= r.bottom; ++y, out += width) {
      const std::uint32_t* row = f.rgb.data() + y * kScreenWidth + r.left;
      if (!rec.anyShown) {
        for (int x = 0; x < width; ++x) out[x] = index(row[x]);
        continue;
      }
      // Few pixels of the rectangle change: mark them in a loop that the
      // compiler vectorises, then look up only those.
      const std::uint32_t* before = rec.shown.rgb.data() + y * kScreenWidth + r.left;
      for (int x = 0; x < width; ++x) out[x] = row[x] == before[x] ? kGifTransparentIndex : kUnmapped;
      const auto end = out + width;
      for (auto* p = static_cast<std::uint8_t*>(std::memchr(out, kUnmapped, static_cast<std::size_t>(width)));
           p != nullptr;
           p = static_cast<std::uint8_t*>(std::memchr(p + 1, kUnmapped, static_cast<std::size_t>(end - p - 1))))
        *p = index(row[p - out]);
    }
    const bool local = std::memcmp(f.colours, rec.global, sizeof rec.global) != 0;
    ColourTable table(f.colours);
    if (!local) DropLocalTable(rec);
    ++rec.framesWritten;
    if (!Check(rec, EGifPutImageDesc(rec.gif, r.left, r.top, width, height, false, local ? &table.map : nullptr)) ||
        !Check(rec, EGifPutLine(rec.gif, rec.indices.data(), width * height)))
      return false;
  }
  while (rest > 0) {
    std::uint64_t piece = std::min(rest, kLongestDelayCs);
    if (rest - piece > 0 && rest - piece < kGifShortestDelayCs) piece = rest - kGifShortestDelayCs;
    if (!PutEmptyFrame(rec, piece)) return false;
    rest -= piece;
  }
  return true;
}

// The centiseconds from the first frame to `ms`, rounded: the total that the
// delays written up to `ms` must reach.
std::uint64_t CentisecondsAt(const GifRecording& rec, std::uint64_t ms) {
  return (std::max(ms, rec.firstMs) - rec.firstMs + 5) / 10;
}

}  // namespace

GifRecording::~GifRecording() { AbandonGifRecording(*this); }

void StartGifRecording(GifRecording& rec, OutputSink sink) {
  AbandonGifRecording(rec);
  rec.sink = sink;
  rec.failed = false;
  rec.error.clear();
  for (GifFrame* f : {&rec.shown, &rec.pending, &rec.incoming}) f->rgb.assign(kScreenPixels, 0);
  rec.indices.assign(kScreenPixels, 0);
  rec.anyShown = rec.anyPending = false;
  rec.firstMs = rec.pendingMs = 0;
  rec.writtenCs = 0;
  rec.framesWritten = 0;
}

bool RecordGifFrame(GifRecording& rec, const MachineState& state, BlinkPhase blink, std::uint64_t ms) {
  if (rec.failed) return false;
  // Nothing shown has changed since the frame that is waiting.
  if (rec.anyPending && state.display.changes == rec.pending.changes && blink == rec.pending.blink) return true;
  GifFrame& in = rec.incoming;
  ComposeScreen(state, in.rgb.data(), blink);
  TakeColours(state, in.colours);
  in.changes = state.display.changes;
  in.blink = blink;
  if (!rec.anyPending) {
    std::swap(rec.pending, rec.incoming);
    rec.anyPending = true;
    rec.firstMs = rec.pendingMs = ms;
    std::memcpy(rec.global, rec.pending.colours, sizeof rec.global);
    return StartFile(rec);
  }
  if (in.rgb == rec.pending.rgb) {
    rec.pending.changes = in.changes;
    rec.pending.blink = in.blink;
    return true;
  }
  const std::uint64_t due = CentisecondsAt(rec, ms);
  if (due < rec.writtenCs + kGifShortestDelayCs) {
    // Too young to be shown: the new screen takes its place and its time.
    std::swap(rec.pending, rec.incoming);
    return true;
  }
  if (!PutPending(rec, due - rec.writtenCs)) return false;
  std::swap(rec.shown, rec.pending);
  rec.anyShown = true;
  std::swap(rec.pending, rec.incoming);
  rec.pendingMs = ms;
  return true;
}

bool FinishGifRecording(GifRecording& rec, std::uint64_t endMs) {
  if (!rec.failed && !rec.anyPending) Fail(rec, "the recording holds no frame");
  if (!rec.failed) {
    const std::uint64_t due = CentisecondsAt(rec, endMs);
    const std::uint64_t delay =
        std::max<std::uint64_t>(due > rec.writtenCs ? due - rec.writtenCs : 0, kGifShortestDelayCs);
    if (PutPending(rec, delay)) {
      std::swap(rec.shown, rec.pending);
      rec.anyShown = true;
      rec.anyPending = false;
      int error = 0;
      // Writes the trailer through Output while rec.gif is still set.
      if (EGifCloseFile(rec.gif, &error) != GIF_OK)
        Fail(rec, std::string("the recording could not be closed: ") + GifErrorString(error));
      rec.gif = nullptr;
      if (!rec.failed && !SinkFlush(rec.sink)) Fail(rec, "the recording could not be written");
    }
  }
  AbandonGifRecording(rec);
  return !rec.failed;
}

void AbandonGifRecording(GifRecording& rec) {
  if (rec.gif == nullptr) return;
  GifFileType* gif = rec.gif;
  rec.gif = nullptr;
  int error = 0;
  EGifCloseFile(gif, &error);
}

std::uint64_t HeadlessFrameMilliseconds(std::uint64_t polls, std::uint64_t every) {
  every = std::max<std::uint64_t>(every, 1);
  return polls * std::max<std::uint64_t>(every, 10 * kGifShortestDelayCs) / every;
}
