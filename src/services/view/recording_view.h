#pragma once
#include <cstdint>

#include "screen/machine.h"

// What part of the screen a recording or a screenshot shows: the whole
// screen, or the board's columns, the whole height, with whatever the text
// screen shows over them (the title, the frame, the legend, the quit
// prompt; not the *Break* line at the left edge).
enum class ScreenCrop { Whole, Board };

// The board's columns: x from 120 to 491, an even width for 4:2:0 video.
inline constexpr int kBoardCropLeft = 120;
inline constexpr int kBoardCropWidth = 372;

// A recording's largest and, by format, default scale.
inline constexpr int kLargestRecordScale = 8;

// What a recording shows and how large: the crop, every pixel `scale` x
// `scale`, with no smoothing and square pixels.
struct RecordingView {
  ScreenCrop crop = ScreenCrop::Whole;
  int scale = 1;  // 1 to kLargestRecordScale
};

// The first column and the width that `crop` keeps of the screen.
int CropLeft(ScreenCrop crop);
int CropWidth(ScreenCrop crop);

// The size of a recording's pictures.
int ViewWidth(const RecordingView& view);
int ViewHeight(const RecordingView& view);

// The crop's columns of a composed screen (kScreenWidth x kScreenHeight
// 0xRRGGBB) into `out`, CropWidth(crop) x kScreenHeight. Allocates nothing.
void CropScreen(const std::uint32_t* screen, ScreenCrop crop, std::uint32_t* out);

// A `width` x `height` picture with every pixel `scale` x `scale` into
// `out`, (width * scale) x (height * scale). Allocates nothing.
void ScalePixels(const std::uint32_t* in, int width, int height, int scale, std::uint32_t* out);
void ScalePixels(const std::uint8_t* in, int width, int height, int scale, std::uint8_t* out);

// "board" or "screen" as the crop; false for anything else.
bool ParseScreenCrop(const char* text, ScreenCrop& crop);
