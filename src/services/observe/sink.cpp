/*
 * Passes bytes through a sink's function pointers; a null write fails, a null flush succeeds.
 */
#include "services/observe/sink.h"

#include <unistd.h>
#include <cerrno>

namespace {
bool WriteAll(void* user, const void* data, std::size_t size) {
  const int fd = *static_cast<const int*>(user);
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    // After 30 of 100 bytes are taken, the next write offers the other 70.
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

// Keeps the address of `fd`, so that int must outlive the sink.
OutputSink FdSink(const int& fd) { return OutputSink{WriteAll, nullptr, const_cast<int*>(&fd)}; }

bool SinkWrite(const OutputSink& sink, const void* data, std::size_t size) {
  return sink.write != nullptr && sink.write(sink.user, data, size);
}

bool SinkFlush(const OutputSink& sink) { return sink.flush == nullptr || sink.flush(sink.user); }
