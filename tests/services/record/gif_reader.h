/*
 * Collects an encoder's output in memory, decodes it, and rebuilds the pictures a viewer would
 * show. MemorySink gathers the bytes through a plain callback; Decode runs them through giflib and
 * copies the results into a Gif that owns its data; canvasAfter then replays the frames in order.
 * A failed decode leaves `ok` false with giflib's message in `error`, so check `ok` before reading
 * the rest.
 */
#pragma once
// Reads a GIF back with giflib's decoder and plays it onto a canvas, for the
// recorder's tests.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "screen/machine.h"
#include "services/observe/sink.h"

namespace gif_test {

// A sink that keeps every byte; after `limit` bytes it refuses the rest.
struct MemorySink {
  std::vector<std::uint8_t> bytes;
  std::size_t limit = SIZE_MAX;
  int writesRefused = 0;
  static bool Write(void* user, const void* data, std::size_t size) {
    auto& m = *static_cast<MemorySink*>(user);
    // A write is taken whole or not at all: with limit 3000 and 2990 bytes held, 11 more are
    // refused and `bytes` stays as it was.
    if (m.bytes.size() + size > m.limit) {
      ++m.writesRefused;
      return false;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    m.bytes.insert(m.bytes.end(), p, p + size);
    return true;
  }
  // The sink carries `this` as its user pointer, so this object must stay in place for as long as
  // the sink is used.
  OutputSink sink() { return OutputSink{Write, nullptr, this}; }
};

struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = 0;         // centiseconds
  int transparent = -1;  // the transparent index, -1 for none
  int disposal = 0;
  std::vector<std::uint32_t> colours;  // the local table, empty when none
  std::vector<std::uint8_t> indices;
};

struct Gif {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  std::vector<std::uint32_t> global;
  bool loops = false;  // a NETSCAPE2.0 block that loops forever
  std::vector<Frame> frames;

  long totalDelay() const {
    long sum = 0;
    for (const Frame& f : frames) sum += f.delay;
    return sum;
  }
  // The picture after frames 0..last, each drawn over the one before.
  std::vector<std::uint32_t> canvasAfter(std::size_t last) const {
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width * height), 0);
    for (std::size_t i = 0; i <= last && i < frames.size(); ++i) {
      const Frame& f = frames[i];
      // A frame's local table replaces the global one entirely for that frame.
      const std::vector<std::uint32_t>& table = f.colours.empty() ? global : f.colours;
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          const std::uint8_t c = f.indices[static_cast<std::size_t>(y * f.width + x)];
          // `c` widens to int here, so a `transparent` of -1 matches no index and every pixel is
          // drawn.
          if (c == f.transparent) continue;
          canvas[static_cast<std::size_t>((f.top + y) * width + f.left + x)] = table.at(c);
        }
    }
    return canvas;
  }
  // With no frames the subtraction wraps to the largest size_t; the size check in canvasAfter's
  // loop then yields an all-zero canvas.
  std::vector<std::uint32_t> lastCanvas() const { return canvasAfter(frames.size() - 1); }
};

// Packs each entry as 0xRRGGBB, so red 255 alone gives 0xFF0000. A null map gives an empty table,
// which canvasAfter takes as "use the global one".
inline std::vector<std::uint32_t> Colours(const ColorMapObject* map) {
  std::vector<std::uint32_t> out;
  if (map == nullptr) return out;
  for (int i = 0; i < map->ColorCount; ++i)
    out.push_back(std::uint32_t{map->Colors[i].Red} << 16 | std::uint32_t{map->Colors[i].Green} << 8 |
                  map->Colors[i].Blue);
  return out;
}

inline Gif Decode(const std::vector<std::uint8_t>& bytes) {
  struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
  } source{&bytes};
  auto read = [](GifFileType* g, GifByteType* out, int n) -> int {
    auto& s = *static_cast<Source*>(g->UserData);
    // Near the end this hands over fewer bytes than asked, and 0 once all are read, which giflib
    // treats as a failed read.
    const auto take = std::min(static_cast<std::size_t>(n), s.bytes->size() - s.at);
    std::memcpy(out, s.bytes->data() + s.at, take);
    s.at += take;
    return static_cast<int>(take);
  };
  Gif out;
  int error = 0;
  GifFileType* g = DGifOpen(&source, read, &error);
  if (g == nullptr) {
    out.error = GifErrorString(error);
    return out;
  }
  if (DGifSlurp(g) != GIF_OK) {
    out.error = GifErrorString(g->Error);
    DGifCloseFile(g, &error);
    return out;
  }
  out.width = g->SWidth;
  out.height = g->SHeight;
  out.global = Colours(g->SColorMap);
  for (int i = 0; i < g->ImageCount; ++i) {
    const SavedImage& s = g->SavedImages[i];
    Frame f;
    f.left = s.ImageDesc.Left, f.top = s.ImageDesc.Top, f.width = s.ImageDesc.Width, f.height = s.ImageDesc.Height;
    f.colours = Colours(s.ImageDesc.ColorMap);
    // Copied because DGifCloseFile frees the raster.
    f.indices.assign(s.RasterBits, s.RasterBits + f.width * f.height);
    GraphicsControlBlock gcb{};
    // Without a graphics control block the call fails and the Frame defaults stand: no delay, no
    // transparency.
    if (DGifSavedExtensionToGCB(g, i, &gcb) == GIF_OK) {
      f.delay = gcb.DelayTime;
      f.transparent = gcb.TransparentColor;
      f.disposal = gcb.DisposalMode;
    }
    // giflib keeps the application name and its data as neighbouring blocks, hence the look at
    // pairs. The data is a 1 and then a two-byte loop count, where 0 means forever.
    for (int j = 0; j + 1 < s.ExtensionBlockCount; ++j) {
      const ExtensionBlock& e = s.ExtensionBlocks[j];
      const ExtensionBlock& next = s.ExtensionBlocks[j + 1];
      if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
          std::memcmp(e.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
          next.Bytes[1] == 0 && next.Bytes[2] == 0)
        out.loops = true;
    }
    out.frames.push_back(std::move(f));
  }
  out.ok = true;
  DGifCloseFile(g, &error);
  return out;
}

}  // namespace gif_test
