/*
 * Cuts a range of columns out of composed screens, enlarges pictures by repeating pixels, and
 * works out the sizes that go with both.
 */
#include "services/view/recording_view.h"

#include <cstring>

namespace {

// Each pixel is repeated across, then the finished row is copied down: at scale 3 the row A B
// becomes A A A B B B, followed by two copies of it. The input is still being read while out
// fills, so the two must not overlap.
template <typename Pixel>
void Scale(const Pixel* in, int width, int height, int scale, Pixel* out) {
  const auto outWidth = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  for (int y = 0; y < height; ++y) {
    const Pixel* row = in + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    Pixel* first = out;
    for (int x = 0; x < width; ++x)
      for (int i = 0; i < scale; ++i) *out++ = row[x];
    // The row's other copies are the first one's bytes.
    for (int i = 1; i < scale; ++i, out += outWidth) std::memcpy(out, first, outWidth * sizeof(Pixel));
  }
}

}  // namespace

int CropLeft(ScreenCrop crop) { return crop == ScreenCrop::Board ? kBoardCropLeft : 0; }

int CropWidth(ScreenCrop crop) { return crop == ScreenCrop::Board ? kBoardCropWidth : kScreenWidth; }

int ViewWidth(const RecordingView& view) { return CropWidth(view.crop) * view.scale; }

int ViewHeight(const RecordingView& view) { return kScreenHeight * view.scale; }

// Rows are packed in out without gaps: for the board, row 1 lands at out + 372 and comes from
// screen + kScreenWidth + 120.
void CropScreen(const std::uint32_t* screen, ScreenCrop crop, std::uint32_t* out) {
  const int left = CropLeft(crop);
  const auto width = static_cast<std::size_t>(CropWidth(crop));
  for (int y = 0; y < kScreenHeight; ++y, out += width)
    std::memcpy(out, screen + y * kScreenWidth + left, width * sizeof *out);
}

void ScalePixels(const std::uint32_t* in, int width, int height, int scale, std::uint32_t* out) {
  Scale(in, width, height, scale, out);
}

void ScalePixels(const std::uint8_t* in, int width, int height, int scale, std::uint8_t* out) {
  Scale(in, width, height, scale, out);
}

// The match is exact, case included; on false, crop keeps its old value.
bool ParseScreenCrop(const char* text, ScreenCrop& crop) {
  if (std::strcmp(text, "board") == 0) {
    crop = ScreenCrop::Board;
    return true;
  }
  if (std::strcmp(text, "screen") == 0) {
    crop = ScreenCrop::Whole;
    return true;
  }
  return false;
}
