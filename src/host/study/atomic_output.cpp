/*
 * Replaces a file through a temporary sibling: write, fsync, close, set the mode, then rename. The
 * first failure clears `ok`, which skips the remaining steps up to the cleanup.
 */
#include "host/study/atomic_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  struct stat existing {};
  // lstat looks at a symbolic link itself, so a link is refused too, even one to a regular file.
  if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    error = "not a regular file";
    return false;
  }
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = true;
  // write may take only part of the bytes, so `done` advances by what it took; empty input skips
  // the loop and yields an empty file.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  // Read before close, which may overwrite errno.
  if (!ok) error = std::strerror(errno);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  // mkstemp makes the file private; the result is as readable as any file.
  const mode_t mask = umask(0);
  umask(mask);
  // A mask of 022 gives 0644.
  if (ok && chmod(temporary.c_str(), 0666 & ~mask) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}
