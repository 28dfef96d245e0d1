#include "services/record/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kBufferBytes = 64 * 1024;

std::string AvError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

int Fd(const VideoWriter& v) { return fileno(v.temporary); }

// The muxer's output: the temporary file, at a position of its own.
int WritePacket(void* opaque, std::uint8_t* buffer, int size) {
  auto& v = *static_cast<VideoWriter*>(opaque);
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(size)) {
    const ssize_t n =
        pwrite(Fd(v), buffer + done, static_cast<std::size_t>(size) - done, v.at + static_cast<long long>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      v.error = std::string("the video's temporary file could not be written: ") + std::strerror(errno);
      return AVERROR(EIO);
    }
    done += static_cast<std::size_t>(n);
  }
  v.at += size;
  if (v.at > v.size) v.size = v.at;
  return size;
}

std::int64_t SeekTo(long long& at, long long size, std::int64_t offset, int whence) {
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: at = offset; return at;
    case SEEK_CUR: at += offset; return at;
    case SEEK_END: at = size + offset; return at;
  }
  return AVERROR(EINVAL);
}

std::int64_t SeekWriter(void* opaque, std::int64_t offset, int whence) {
  auto& v = *static_cast<VideoWriter*>(opaque);
  return SeekTo(v.at, v.size, offset, whence);
}

// The MP4 muxer reads its own file back to move the index to the front: a
// reader of the temporary file, at a position of its own, rather than the
// file by name, which an output has only once it is complete.
struct Reader {
  VideoWriter* writer;
  long long at = 0;
};

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  auto& r = *static_cast<Reader*>(opaque);
  for (;;) {
    const ssize_t n = pread(Fd(*r.writer), buffer, static_cast<std::size_t>(size), r.at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    r.at += n;
    return static_cast<int>(n);
  }
}

std::int64_t SeekReader(void* opaque, std::int64_t offset, int whence) {
  auto& r = *static_cast<Reader*>(opaque);
  return SeekTo(r.at, r.writer->size, offset, whence);
}

AVIOContext* NewContext(void* opaque, bool writing) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (buffer == nullptr) return nullptr;
  AVIOContext* io = writing ? avio_alloc_context(buffer, kBufferBytes, 1, opaque, nullptr, WritePacket, SeekWriter)
                            : avio_alloc_context(buffer, kBufferBytes, 0, opaque, ReadPacket, nullptr, SeekReader);
  if (io == nullptr) av_free(buffer);
  return io;
}

void FreeContext(AVIOContext*& io) {
  if (io == nullptr) return;
  av_freep(&io->buffer);
  avio_context_free(&io);
}

int OpenAgain(AVFormatContext* s, AVIOContext** pb, const char*, int flags, AVDictionary**) {
  if (flags & AVIO_FLAG_WRITE) return AVERROR(EPERM);
  auto* reader = new Reader{static_cast<VideoWriter*>(s->opaque)};
  *pb = NewContext(reader, false);
  if (*pb == nullptr) {
    delete reader;
    return AVERROR(ENOMEM);
  }
  return 0;
}

int CloseAgain(AVFormatContext*, AVIOContext* pb) {
  if (pb == nullptr) return 0;
  delete static_cast<Reader*>(pb->opaque);
  FreeContext(pb);
  return 0;
}

// Sends the encoder's packets to the muxer, each with its picture's length.
bool Drain(VideoWriter& v, std::string& error) {
  AVStream* stream = v.format->streams[0];
  for (;;) {
    const int got = avcodec_receive_packet(v.codec, v.packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) {
      error = AvError("the video could not be encoded", got);
      return false;
    }
    for (const VideoWriter::Timing& t : v.timings)
      if (t.startCs == v.packet->pts && t.lengthCs > 0) v.packet->duration = t.lengthCs;
    av_packet_rescale_ts(v.packet, v.codec->time_base, stream->time_base);
    v.packet->stream_index = 0;
    const int wrote = av_interleaved_write_frame(v.format, v.packet);
    if (wrote < 0) {
      error = v.error.empty() ? AvError("the video could not be written", wrote) : v.error;
      return false;
    }
  }
}

}  // namespace

bool StartVideo(VideoWriter& v, VideoKind kind, int width, int height, std::string& error) {
  AbandonVideo(v);
  // The libraries' own lines would crowd stderr; failures are said once,
  // in the program's words.
  av_log_set_level(AV_LOG_QUIET);
  v.width = width;
  v.height = height;
  v.size = v.at = 0;
  v.timingsIn = 0;
  for (VideoWriter::Timing& t : v.timings) t = {};
  v.error.clear();
  const bool mp4 = kind == VideoKind::Mp4;
  const char* encoderName = mp4 ? "libx264" : "libvpx-vp9";
  const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
  if (encoder == nullptr) {
    error = std::string("FFmpeg has no ") + encoderName + " encoder";
    return false;
  }
  v.temporary = std::tmpfile();
  if (v.temporary == nullptr) {
    error = std::string("the video's temporary file could not be made: ") + std::strerror(errno);
    return false;
  }
  int code = avformat_alloc_output_context2(&v.format, nullptr, mp4 ? "mp4" : "webm", nullptr);
  if (code < 0 || v.format == nullptr) {
    error = AvError("the video's container could not be made", code);
    AbandonVideo(v);
    return false;
  }
  v.codec = avcodec_alloc_context3(encoder);
  v.frame = av_frame_alloc();
  v.packet = av_packet_alloc();
  AVStream* stream = avformat_new_stream(v.format, nullptr);
  if (v.codec == nullptr || v.frame == nullptr || v.packet == nullptr || stream == nullptr) {
    error = "out of memory for the video";
    AbandonVideo(v);
    return false;
  }
  AVCodecContext& c = *v.codec;
  c.width = width;
  c.height = height;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = AVRational{1, kVideoTicksPerSecond};
  c.framerate = AVRational{50, 1};  // the most frames a second the chooser hands on
  c.gop_size = 250;
  // Players convert back as Rec. 601 says, the matrix that swscale uses.
  c.color_range = AVCOL_RANGE_MPEG;
  c.colorspace = AVCOL_SPC_SMPTE170M;
  c.color_primaries = AVCOL_PRI_SMPTE170M;
  c.color_trc = AVCOL_TRC_SMPTE170M;
  if (v.format->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // Four threads: fast enough to follow a run, without taking a shared
  // machine's every core.
  av_dict_set(&options, "threads", "4", 0);
  if (mp4) {
    // The fastest preset at a low rate factor: flat pixel art compresses
    // well even so, and shows every loss. Its frames have no B-frames, so
    // packets come out in their pictures' order.
    av_dict_set(&options, "preset", "ultrafast", 0);
    av_dict_set(&options, "crf", "18", 0);
    av_dict_set(&options, "bf", "0", 0);
  } else {
    av_dict_set(&options, "crf", "16", 0);
    av_dict_set(&options, "b", "0", 0);
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set(&options, "cpu-used", "8", 0);
    av_dict_set(&options, "row-mt", "1", 0);
  }
  code = avcodec_open2(v.codec, encoder, &options);
  av_dict_free(&options);
  if (code < 0) {
    error = AvError("the video encoder could not be started", code);
    AbandonVideo(v);
    return false;
  }
  stream->time_base = c.time_base;
  avcodec_parameters_from_context(stream->codecpar, v.codec);
  v.format->pb = NewContext(&v, true);
  if (v.format->pb == nullptr) {
    error = "out of memory for the video";
    AbandonVideo(v);
    return false;
  }
  v.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  v.format->opaque = &v;
  v.format->io_open = OpenAgain;
  v.format->io_close2 = CloseAgain;
  AVDictionary* muxing = nullptr;
  if (mp4) av_dict_set(&muxing, "movflags", "+faststart", 0);
  code = avformat_write_header(v.format, &muxing);
  av_dict_free(&muxing);
  if (code < 0) {
    error = v.error.empty() ? AvError("the video could not be started", code) : v.error;
    AbandonVideo(v);
    return false;
  }
  v.frame->format = AV_PIX_FMT_YUV420P;
  v.frame->width = width;
  v.frame->height = height;
  v.frame->color_range = c.color_range;
  v.frame->colorspace = c.colorspace;
  code = av_frame_get_buffer(v.frame, 0);
  // Point sampling: the pictures are scaled already, and the conversion
  // must not blur one pixel into the next.
  v.convert =
      sws_getContext(width, 2, AV_PIX_FMT_0RGB32, width, 2, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  if (code < 0 || v.convert == nullptr) {
    error = "out of memory for the video's pictures";
    AbandonVideo(v);
    return false;
  }
  return true;
}

bool AddVideoPicture(VideoWriter& v, const std::uint32_t* rgb, int top, int bottom, std::uint64_t startCs,
                     std::uint64_t lengthCs, std::string& error) {
  if (v.codec == nullptr) return false;
  // The encoder copies what it is given, so the frame keeps its pictures
  // between calls unless it still holds the buffer.
  const bool kept = av_frame_is_writable(v.frame) != 0;
  int code = av_frame_make_writable(v.frame);
  if (code < 0) {
    error = AvError("the video's picture could not be made", code);
    return false;
  }
  if (!kept) top = 0, bottom = v.height - 1;
  // The converter takes two rows, one row of chroma, at a time: a picture
  // that changed in a few rows costs a few rows.
  for (int y = top & ~1; y <= bottom && y < v.height; y += 2) {
    const std::uint8_t* planes[1] = {
        reinterpret_cast<const std::uint8_t*>(rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(v.width))};
    const int strides[1] = {v.width * 4};
    std::uint8_t* out[3] = {v.frame->data[0] + y * v.frame->linesize[0],
                            v.frame->data[1] + y / 2 * v.frame->linesize[1],
                            v.frame->data[2] + y / 2 * v.frame->linesize[2]};
    sws_scale(v.convert, planes, strides, 0, 2, out, v.frame->linesize);
  }
  v.frame->pts = static_cast<std::int64_t>(startCs);
  v.timings[v.timingsIn++ % 256] = {static_cast<std::int64_t>(startCs), static_cast<std::int64_t>(lengthCs)};
  code = avcodec_send_frame(v.codec, v.frame);
  if (code < 0) {
    error = AvError("the video could not be encoded", code);
    return false;
  }
  return Drain(v, error);
}

bool FinishVideo(VideoWriter& v, OutputSink sink, std::string& error) {
  if (v.codec == nullptr) return false;
  int code = avcodec_send_frame(v.codec, nullptr);
  bool ok = code >= 0 && Drain(v, error);
  if (code < 0) error = AvError("the video could not be encoded", code);
  if (ok) {
    code = av_write_trailer(v.format);
    if (code < 0) {
      error = v.error.empty() ? AvError("the video could not be completed", code) : v.error;
      ok = false;
    }
  }
  if (ok) avio_flush(v.format->pb);
  // The file, whole, to the sink.
  static thread_local std::uint8_t chunk[kBufferBytes];
  for (long long at = 0; ok && at < v.size;) {
    const ssize_t n = pread(Fd(v), chunk, sizeof chunk, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("the video's temporary file could not be read: ") + std::strerror(errno);
      ok = false;
      break;
    }
    ok = SinkWrite(sink, chunk, static_cast<std::size_t>(n));
    at += n;
  }
  AbandonVideo(v);
  return ok;
}

void AbandonVideo(VideoWriter& v) {
  if (v.format != nullptr) {
    FreeContext(v.format->pb);
    avformat_free_context(v.format);
    v.format = nullptr;
  }
  avcodec_free_context(&v.codec);
  av_frame_free(&v.frame);
  av_packet_free(&v.packet);
  sws_freeContext(v.convert);
  v.convert = nullptr;
  if (v.temporary != nullptr) std::fclose(v.temporary);
  v.temporary = nullptr;
}
