/*
 * Encodes the frames that a FrameChooser picks as a looping GIF and streams giflib's bytes to the
 * recording's sink. A screen enters at RecordGifFrame, and ChooseFrame calls back Begin once and
 * then PutFrame for what it picks; the bytes giflib makes of them come out through Output. The
 * first failure is kept in `failed` and `error`, and later steps test that flag before they write.
 * While `gif` is set giflib's state is open, and clearing it before the close is what silences the
 * trailer.
 */
#include "services/record/gif_recorder.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Keeps the first reason: once a write fails, giflib may report an error of its own, which would
// hide the real cause.
void Fail(GifRecording& rec, std::string why) {
  if (rec.failed) return;
  rec.failed = true;
  rec.error = std::move(why);
}

int Output(GifFileType* gif, const GifByteType* data, int length) {
  auto& rec = *static_cast<GifRecording*>(gif->UserData);
  // An abandoned recording writes nothing more, not even giflib's trailer.
  if (rec.gif == nullptr) return length;
  // A count short of `length` tells giflib that the write failed.
  if (rec.failed) return 0;
  // A sink may fail without setting errno; cleared first, it cannot name the cause of some earlier
  // failure.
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
  // GIF_OK alone is not enough, since Output may have noted a failed write during the call.
  if (result == GIF_OK) return !rec.failed;
  Fail(rec, std::string("the recording could not be encoded: ") + GifErrorString(rec.gif->Error));
  return false;
}

// giflib copies the table it is given, so one on the stack will do.
struct ColourTable {
  // Only the first 24 of the 32 entries are filled; the rest stay zero, the transparent one among
  // them. `map` points into this same object, so a copy would still refer to the first one's
  // colours. The 5 is the table's bits: 2 to the 5th is 32.
  GifColorType colours[kGifTableSize] = {};
  ColorMapObject map{kGifTableSize, 5, false, colours};
  explicit ColourTable(const std::uint32_t* rgb) {
    // The casts keep the low byte: 0x12AB34 gives 0x12, then 0xAB out of 0x12AB, then 0x34.
    for (int i = 0; i < kGifScreenColours; ++i)
      colours[i] = GifColorType{static_cast<GifByteType>(rgb[i] >> 16), static_cast<GifByteType>(rgb[i] >> 8),
                                static_cast<GifByteType>(rgb[i])};
  }
};

bool StartFile(GifRecording& rec, const std::uint32_t* global) {
  int error = 0;
  rec.gif = EGifOpen(&rec, Output, &error);
  if (rec.gif == nullptr) {
    Fail(rec, std::string("the recording could not be started: ") + GifErrorString(error));
    return false;
  }
  // Has to come before the screen descriptor, with which giflib writes the signature: delays,
  // transparency and looping are GIF89a extensions.
  EGifSetGifVersion(rec.gif, true);
  ColourTable table(global);
  const RecordingView& view = rec.chooser.settings.view;
  if (!Check(rec, EGifPutScreenDesc(rec.gif, ViewWidth(view), ViewHeight(view), 8, 0, &table.map))) return false;
  // Played in a loop, as shared animations are.
  static const GifByteType kLoopName[] = "NETSCAPE2.0";
  // A sub-block number of 1, then the repeat count as two bytes, low byte first, where 0 means
  // without end.
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return Check(rec, EGifPutExtensionLeader(rec.gif, APPLICATION_EXT_FUNC_CODE)) &&
         Check(rec, EGifPutExtensionBlock(rec.gif, 11, kLoopName)) &&
         Check(rec, EGifPutExtensionBlock(rec.gif, 3, kLoopForever)) && Check(rec, EGifPutExtensionTrailer(rec.gif));
}

// Goes out directly before the image it governs. Leaving the old picture in place is what lets a
// frame hold just the changed rectangle, with transparent pixels showing what was there. The
// chooser's limit of 65535 keeps the delay within its 16 bits.
bool PutControl(GifRecording& rec, std::uint64_t delayCs, bool transparent) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = static_cast<int>(delayCs);
  gcb.TransparentColor = transparent ? kGifTransparentIndex : NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  const auto length = EGifGCBToExtension(&gcb, block);
  return Check(rec, EGifPutExtension(rec.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), block));
}

// Frees giflib's copy of the last local table, which it would lose unfreed
// when a frame comes without one.
void DropLocalTable(GifRecording& rec) {
  if (rec.gif->Image.ColorMap == nullptr) return;
  GifFreeMapObject(rec.gif->Image.ColorMap);
  rec.gif->Image.ColorMap = nullptr;
}

bool Begin(void* user, const std::uint32_t* global) {
  auto& rec = *static_cast<GifRecording*>(user);
  return !rec.failed && StartFile(rec, global);
}

bool PutFrame(void* user, const ChosenFrame& f) {
  auto& rec = *static_cast<GifRecording*>(user);
  if (rec.failed || rec.gif == nullptr) return false;
  if (!PutControl(rec, f.delayCs, f.transparent)) return false;
  std::uint32_t local[kGifScreenColours] = {};
  if (f.local != nullptr) std::memcpy(local, f.local, sizeof local);
  ColourTable table(local);
  if (f.local == nullptr) DropLocalTable(rec);
  // giflib counts pixels, not rows, so the whole rectangle goes in one call: 10 by 4 is a line of
  // 40.
  return Check(rec, EGifPutImageDesc(rec.gif, f.left, f.top, f.width, f.height, false,
                                     f.local != nullptr ? &table.map : nullptr)) &&
         Check(rec, EGifPutLine(rec.gif, const_cast<GifPixelType*>(f.indices), f.width * f.height));
}

}  // namespace

GifRecording::~GifRecording() { AbandonGifRecording(*this); }

void StartGifRecording(GifRecording& rec, OutputSink sink, ChoiceSettings settings) {
  // Closes a file left open by an earlier use while its state is still at hand, so one
  // GifRecording can serve again.
  AbandonGifRecording(rec);
  rec.sink = sink;
  rec.failed = false;
  rec.error.clear();
  StartChoosing(rec.chooser, FrameEncoder{&rec, Begin, PutFrame}, settings);
}

bool RecordGifFrame(GifRecording& rec, const MachineState& state, BlinkPhase blink, std::uint64_t ms) {
  if (rec.failed) return false;
  return ChooseFrame(rec.chooser, state, blink, ms) && !rec.failed;
}

bool FinishGifRecording(GifRecording& rec, std::uint64_t endMs) {
  // Without a frame Begin has not run and rec.gif is null, so there would be nothing to close.
  if (!rec.failed && !rec.chooser.anyPending) Fail(rec, "the recording holds no frame");
  if (!rec.failed && FinishChoosing(rec.chooser, endMs) && !rec.failed) {
    int error = 0;
    // Writes the trailer through Output while rec.gif is still set.
    if (EGifCloseFile(rec.gif, &error) != GIF_OK)
      Fail(rec, std::string("the recording could not be closed: ") + GifErrorString(error));
    // EGifCloseFile has freed the state, so the pointer must not reach the abandon below.
    rec.gif = nullptr;
    if (!rec.failed && !SinkFlush(rec.sink)) Fail(rec, "the recording could not be written");
  }
  AbandonGifRecording(rec);
  return !rec.failed;
}

void AbandonGifRecording(GifRecording& rec) {
  if (rec.gif == nullptr) return;
  GifFileType* gif = rec.gif;
  // Cleared before the close, so that Output claims the trailer as written and drops it while
  // giflib still frees its memory.
  rec.gif = nullptr;
  int error = 0;
  EGifCloseFile(gif, &error);
}
