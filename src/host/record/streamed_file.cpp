/*
 * Streams output through a sink to standard output or to an atomic output file, and runs a GIF
 * recording over such a file. The first failure is remembered in `failed`, after which the sink
 * refuses everything and closing discards the file instead of committing it. A recording ends
 * once, by Stop on failure or by FinishGifFile, and `stopped` then turns later calls away.
 */
#include "host/record/streamed_file.h"

#include <cstdio>

#include "host/common/printable.h"

namespace {

bool Write(void* user, const void* data, std::size_t size) {
  auto& f = *static_cast<StreamedFile*>(user);
  if (f.failed) return false;
  if (f.toStdout) {
    if (SinkWrite(FdSink(f.stdoutFd), data, size)) return true;
    f.error = "write error on standard output";
  } else if (WriteAtomicOutput(f.out, data, size, f.error)) {
    return true;
  }
  f.failed = true;
  return false;
}

bool Flush(void* user) {
  auto& f = *static_cast<StreamedFile*>(user);
  if (f.failed) return false;
  if (f.toStdout || !f.out.file || std::fflush(f.out.file) == 0) return true;
  f.error = "write error";
  f.failed = true;
  AbortAtomicOutput(f.out);
  return false;
}

// Reports a recording's failure once, and gives the file up.
void Stop(GifFile& g, const char* what) {
  if (g.stopped) return;
  g.stopped = true;
  AbandonGifRecording(g.rec);
  AbortAtomicOutput(g.file.out);
  // The file's own error comes first; the recorder's is used only when the file has none.
  const std::string& why = g.file.error.empty() ? g.rec.error : g.file.error;
  std::fprintf(stderr, "quolbrin: cannot write the recording '%s': %s; %s\n", Printable(g.file.path).c_str(),
               why.c_str(), what);
}

}  // namespace

bool OpenStreamedFile(StreamedFile& f, const std::string& path, bool stdoutAllowed, std::string& error) {
  f.path = path;
  if (stdoutAllowed && path == "-") {
    f.toStdout = true;
    return true;
  }
  return BeginAtomicOutput(f.out, path, error);
}

// The sink holds the address of `f`, which must stay where it is for as long as the sink is used.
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

std::unique_ptr<GifFile> StartGifFile(const std::string& path, std::string& error) {
  // On the heap, so that the address given to the sink below stays valid when the pointer is
  // handed to the caller.
  auto g = std::make_unique<GifFile>();
  // With standard output not allowed, "-" is an ordinary file name here.
  if (!OpenStreamedFile(g->file, path, false, error)) return nullptr;
  StartGifRecording(g->rec, StreamedSink(g->file));
  return g;
}

bool OfferGifFrame(GifFile& g, const MachineState& state, BlinkPhase blink, std::uint64_t ms) {
  if (g.stopped) return false;
  if (RecordGifFrame(g.rec, state, blink, ms)) return true;
  Stop(g, "the recording is stopped, the run goes on");
  return false;
}

bool FinishGifFile(GifFile& g, std::uint64_t endMs) {
  if (g.stopped) return false;
  std::string error;
  // The file is committed only once the recorder has finished; if that fails, closing is skipped
  // and Stop aborts the output.
  if (!FinishGifRecording(g.rec, endMs) || !CloseStreamedFile(g.file, error)) {
    // Handed over so that Stop can report why closing failed.
    if (!error.empty()) g.file.error = error;
    Stop(g, "no recording is left");
    return false;
  }
  g.stopped = true;
  return true;
}
