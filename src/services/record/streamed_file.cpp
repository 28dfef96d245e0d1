#include "services/record/streamed_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "services/text/file_message.h"

namespace {

bool stdoutTaken = false;

// The first failure of the file: given up, removed, reported. Standard
// output is not a file of ours: there is nothing to remove.
void GiveUp(StreamedFile& f) {
  f.failed = true;
  if (f.toStdout) {
    SayCannot("quolbrin", "write", StreamedFileName(f),
              f.error + (f.readerGone && *f.readerGone ? "; the run ends" : ""));
    return;
  }
  AbortAtomicOutput(f.out);
  SayCannot("quolbrin", "write", StreamedFileName(f), f.error + " (nothing is left of it)");
}

bool Write(void* user, const void* data, std::size_t size) {
  auto& f = *static_cast<StreamedFile*>(user);
  if (f.failed) return false;
  if (f.toStdout) {
    if (SinkWrite(FdSink(f.stdoutFd), data, size)) return true;
    const int error = errno;
    f.error = std::strerror(error);
    if (error == EPIPE && f.readerGone) *f.readerGone = true;
  } else if (WriteAtomicOutput(f.out, data, size, f.error)) {
    return true;
  }
  GiveUp(f);
  return false;
}

bool Flush(void* user) {
  auto& f = *static_cast<StreamedFile*>(user);
  if (f.failed) return false;
  if (f.toStdout || !f.out.file || std::fflush(f.out.file) == 0) return true;
  f.error = std::strerror(errno);
  GiveUp(f);
  return false;
}

// Stops a recording that failed, and reports it unless its file's write
// has done so.
void Stop(RecordingFile& r, const std::string& error) {
  if (r.stopped) return;
  r.stopped = true;
  AbandonGifRecording(r.gif);
  if (r.picture) AbandonPictureRecording(*r.picture);
  if (r.file.failed) return;
  const std::string& own = r.picture ? r.picture->error : r.gif.error;
  r.file.error = error.empty() ? own : error;
  GiveUp(r.file);
}

}  // namespace

bool OpenStreamedFile(StreamedFile& f, const std::string& path, std::string& error) {
  f.path = path;
  if (path == "-") {
    f.toStdout = true;
    stdoutTaken = true;
    return true;
  }
  return BeginAtomicOutput(f.out, path, error);
}

std::string StreamedFileName(const StreamedFile& f) { return FileNamed(f.what, f.path, f.toStdout); }

std::FILE* ProgramLines() { return stdoutTaken ? stderr : stdout; }

OutputSink StreamedSink(StreamedFile& f) { return OutputSink{Write, Flush, &f}; }

bool CloseStreamedFile(StreamedFile& f, std::string& error) {
  if (f.failed) {
    AbortAtomicOutput(f.out);
    error = f.error;
    return false;
  }
  if (f.toStdout) return true;
  return CommitAtomicOutput(f.out, error);
}

std::unique_ptr<RecordingFile> StartRecordingFile(const std::string& path, RecordingFormat format, std::string& error,
                                                  ChoiceSettings settings) {
  auto r = std::make_unique<RecordingFile>();
  r->file.what = "recording";
  r->format = format;
  if (settings.view.scale == 0) settings.view.scale = DefaultRecordScale(format);
  if (!OpenStreamedFile(r->file, path, error)) return nullptr;
  if (format == RecordingFormat::Gif) {
    StartGifRecording(r->gif, StreamedSink(r->file), settings);
    return r;
  }
  if (r->file.toStdout) {
    std::fprintf(stderr,
                 "quolbrin: the %s recording to standard output is made in a temporary file and copied there when "
                 "it is complete\n",
                 FormatExtension(format) + 1);
  }
  r->picture = std::make_unique<PictureRecording>();
  StartPictureRecording(*r->picture, format, StreamedSink(r->file), settings);
  return r;
}

bool OfferRecordingFrame(RecordingFile& r, const MachineState& state, BlinkPhase blink, std::uint64_t ms) {
  if (r.stopped) return false;
  if (r.full) return true;
  if (r.picture ? RecordPictureFrame(*r.picture, state, blink, ms) : RecordGifFrame(r.gif, state, blink, ms)) {
    if (r.picture && r.picture->full) {
      r.full = true;
      SayCannot("quolbrin", "record more into", StreamedFileName(r.file),
                "a WebP is assembled in memory, and it holds the most it may (" + std::to_string(kLongestWebpFrames) +
                    " frames, or " + std::to_string(kLargestWebpChange) +
                    " pixels changed); it ends here and is written when the run ends");
    }
    return true;
  }
  Stop(r, "");
  return false;
}

bool FinishRecordingFile(RecordingFile& r, std::uint64_t endMs) {
  if (r.stopped) return false;
  std::string error;
  const bool made = r.picture ? FinishPictureRecording(*r.picture, endMs) : FinishGifRecording(r.gif, endMs);
  if (!made || !CloseStreamedFile(r.file, error)) {
    Stop(r, error);
    return false;
  }
  r.stopped = true;
  return true;
}
