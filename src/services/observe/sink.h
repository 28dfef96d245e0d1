#pragma once
#include <cstddef>

// Where a recording or a trace goes; the caller owns what is behind it (a
// file, a temporary name renamed on commit, a buffer in a test).
// write(user, data, size) returns true when it took all `size` bytes.
// flush(user), when set, makes what was written so far visible to readers.
struct OutputSink {
  bool (*write)(void* user, const void* data, std::size_t size) = nullptr;
  bool (*flush)(void* user) = nullptr;
  void* user = nullptr;
};

// A sink over the file descriptor that `fd` points to: write(2) until every
// byte is taken, retrying after EINTR. Needs no flush.
OutputSink FdSink(const int& fd);

// Hands `size` bytes to the sink; false when it has no write function or
// refused them.
bool SinkWrite(const OutputSink& sink, const void* data, std::size_t size);
// Flushes the sink if it can be flushed; false when the flush failed.
bool SinkFlush(const OutputSink& sink);
