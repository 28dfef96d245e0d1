#pragma once
#include <cstdint>
#include <string>

#include "services/observe/sink.h"

struct WebPAnimEncoder;
struct WebPPicture;

// An animated lossless WebP by libwebp's animation encoder, which keeps the
// whole file in memory until it is assembled at the end. A recording takes
// at most kLongestWebpFrames pictures (half an hour of frames every 40
// polls) and at most kLargestWebpChange pixels changed in all (what the
// encoder holds grows with them: the screen's two dozen flat colours take
// well under a byte a pixel, so a few hundred MB at the very worst), and
// stops there. A board that never stops changing, at board x2, grows it by
// about 0.4 KB a frame, 0.6 MB a minute of frames every 40 polls.
inline constexpr std::uint64_t kLongestWebpFrames = 45000;
inline constexpr std::uint64_t kLargestWebpChange = std::uint64_t{1} << 28;

struct WebpWriter {
  WebPAnimEncoder* encoder = nullptr;
  WebPPicture* picture = nullptr;
  int width = 0, height = 0;
  std::uint64_t frames = 0;
};

// Begins an animation of `width` x `height`, looping for ever. False with
// the reason in `error`.
bool StartWebp(WebpWriter& w, int width, int height, std::string& error);

// Adds a picture, 0xRRGGBB row by row, shown from `startMs`. False with the
// reason in `error`.
bool AddWebpPicture(WebpWriter& w, const std::uint32_t* rgb, std::uint64_t startMs, std::string& error);

// Ends the last picture at `endMs`, assembles the file and writes it to
// `sink`, then frees the encoder. False with the reason in `error`, or with
// `error` empty when the sink refused a write (it says why itself).
bool FinishWebp(WebpWriter& w, std::uint64_t endMs, OutputSink sink, std::string& error);

// Frees the encoder; safe to call twice and after FinishWebp.
void AbandonWebp(WebpWriter& w);
