#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "services/observe/sink.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// A video of the recording's pictures through FFmpeg's libraries: H.264 in
// MP4, its index (the moov) at the front so that it plays while loading, or
// VP9 in WebM; yuv420p, with the time stamps of the pictures' real delays.
// Both containers seek to finish (the MP4's index moves to the front), so the
// file is made in an unnamed temporary file, and handed to the sink whole
// at the end.
enum class VideoKind { Mp4, Webm };

// Time stamps are in centiseconds, as the frame chooser's delays are.
inline constexpr int kVideoTicksPerSecond = 100;

struct VideoWriter {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* convert = nullptr;   // of two rows, the height of a chroma row
  std::FILE* temporary = nullptr;  // the file being made
  long long size = 0;              // its length so far
  long long at = 0;                // where the muxer writes next
  int width = 0, height = 0;
  // Each picture's start and length, for the packets that come out of the
  // encoder later, in the order they went in.
  struct Timing {
    std::int64_t startCs = 0, lengthCs = 0;
  };
  Timing timings[256] = {};
  unsigned timingsIn = 0;
  std::string error;  // the reason of a failure inside a callback
};

// Begins a video of `width` x `height` (both even). False with the reason
// in `error`.
bool StartVideo(VideoWriter& v, VideoKind kind, int width, int height, std::string& error);

// Encodes a picture, 0xRRGGBB row by row, shown from `startCs` for
// `lengthCs`, that differs from the one before only in rows `top` to
// `bottom` (inclusive): only those are converted again. False with the
// reason in `error`.
bool AddVideoPicture(VideoWriter& v, const std::uint32_t* rgb, int top, int bottom, std::uint64_t startCs,
                     std::uint64_t lengthCs, std::string& error);

// Drains the encoder, completes the file and copies it whole to `sink`, then
// frees everything. False with the reason in `error`, or with `error` empty
// when the sink refused a write (it says why itself).
bool FinishVideo(VideoWriter& v, OutputSink sink, std::string& error);

// Frees everything without writing; safe to call twice and after FinishVideo.
void AbandonVideo(VideoWriter& v);
