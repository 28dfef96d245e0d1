/*
 * Carries a run's output to an atomically placed file or to standard output, and runs a GIF
 * recording on top of it. StreamedSink turns a StreamedFile into a sink whose Write and Flush end
 * in GiveUp at the first failure, after which `failed` refuses further data. The GIF functions
 * feed that sink and use `stopped` to end a recording once, whether it succeeded or not.
 */
#include "services/record/streamed_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "services/text/file_message.h"

namespace {

// Shared by the whole process and never reset here: once a file has claimed standard output,
// ProgramLines answers stderr from then on.
bool stdoutTaken = false;

// The first failure of the file: given up, removed, reported. Standard
// output is not a file of ours: there is nothing to remove.
void GiveUp(StreamedFile& f) {
  // Callers set `f.error` first, as the message is built from it.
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
    // Saved at once, since later library calls may change errno.
    const int error = errno;
    f.error = std::strerror(error);
    // Set before GiveUp, whose message adds that the run ends when this flag is true.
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
  // Only the file's stdio buffer needs flushing; standard output is written through its
  // descriptor.
  if (f.toStdout || !f.out.file || std::fflush(f.out.file) == 0) return true;
  f.error = std::strerror(errno);
  GiveUp(f);
  return false;
}

// Stops a recording that failed, and reports it unless its file's write
// has done so.
void Stop(GifFile& g, const std::string& error) {
  if (g.stopped) return;
  g.stopped = true;
  AbandonGifRecording(g.rec);
  // Write or Flush has then reported the failure through GiveUp, and a second message would repeat
  // it.
  if (g.file.failed) return;
  g.file.error = error.empty() ? g.rec.error : error;
  GiveUp(g.file);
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
    // GiveUp has already reported this failure, so the caller just gets the stored reason.
    AbortAtomicOutput(f.out);
    error = f.error;
    return false;
  }
  if (f.toStdout) return true;
  return CommitAtomicOutput(f.out, error);
}

std::unique_ptr<GifFile> StartGifFile(const std::string& path, std::string& error, ChoiceSettings settings) {
  // On the heap because the sink and giflib keep addresses inside it, which must hold for the
  // whole recording.
  auto g = std::make_unique<GifFile>();
  g->file.what = "recording";
  if (!OpenStreamedFile(g->file, path, error)) return nullptr;
  StartGifRecording(g->rec, StreamedSink(g->file), settings);
  return g;
}

bool OfferGifFrame(GifFile& g, const MachineState& state, BlinkPhase blink, std::uint64_t ms) {
  if (g.stopped) return false;
  if (RecordGifFrame(g.rec, state, blink, ms)) return true;
  Stop(g, "");
  return false;
}

bool FinishGifFile(GifFile& g, std::uint64_t endMs) {
  if (g.stopped) return false;
  std::string error;
  // The order matters: the file is committed only after the GIF's trailer is written and flushed,
  // so an incomplete recording is not put in place.
  if (!FinishGifRecording(g.rec, endMs) || !CloseStreamedFile(g.file, error)) {
    Stop(g, error);
    return false;
  }
  // Set on success too, so that later offers and a second finish are refused.
  g.stopped = true;
  return true;
}
