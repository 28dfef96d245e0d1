#include "services/output/atomic_output.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "services/output/temporary_names.h"

namespace {

constexpr char kPrefix[] = ".quolbrin-";
constexpr int kRandomCharacters = 10;
constexpr int kAttempts = 100;

std::string Reason(int error) { return std::strerror(error); }

// The folder part of `path` with its slash ("" for the current folder).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Random enough that two runs writing into one folder never pick one name;
// O_EXCL settles any clash that remains.
std::string RandomName() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint8_t bytes[kRandomCharacters] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    static std::uint64_t counter = 0;
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(getpid()) << 32) ^ ++counter * 0x9E3779B97F4A7C15u;
    for (std::uint8_t& b : bytes) {
      x ^= x >> 33;
      x *= 0xFF51AFD7ED558CCDu;
      x ^= x >> 29;
      b = static_cast<std::uint8_t>(x);
    }
  }
  std::string name(kPrefix);
  for (const std::uint8_t b : bytes) name.push_back(kAlphabet[b % (sizeof kAlphabet - 1)]);
  return name;
}

// What is at `path` now: false with a reason when it may not be replaced;
// `mode` is the permission bits of a regular file there, or -1 for none.
bool MayReplace(const std::string& path, int& mode, std::string& error) {
  struct stat st {};
  mode = -1;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    error = Reason(errno);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    error = "is a symbolic link";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return false;
  }
  mode = static_cast<int>(st.st_mode & 0777);
  return true;
}

bool Fail(AtomicOutput& out, std::string& error, std::string reason) {
  error = std::move(reason);
  AbortAtomicOutput(out);
  return false;
}

// Removes the temporary name, if the output has one, and forgets it.
void DropTemporaryName(AtomicOutput& out) {
  if (out.temporary.empty()) return;
  unlink(out.temporary.c_str());
  ForgetTemporaryName(out.temporary.c_str());
  out.temporary.clear();
}

// A file without a name in `folder` ("" for the current one), or -1. Only
// where /proc/self/fd is there to give it a name when it is complete.
int OpenUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
  if (access("/proc/self/fd", X_OK) != 0) return -1;
  return open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
#else
  (void)folder;
  return -1;
#endif
}

// Gives the unnamed file `fd` the name `path`; an existing name is not
// replaced (EEXIST). 0, or -1 with errno.
int LinkUnnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
#ifdef AT_EMPTY_PATH
  if (errno == ENOENT) return linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
#endif
  return -1;
}

// Names the unnamed file `fd` with a free temporary name beside the target,
// noted for the signals, as the one step before its rename over the target.
bool LinkTemporary(AtomicOutput& out, int fd, std::string& error) {
  const std::string folder = FolderOf(out.path);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    out.temporary = folder + RandomName();
    NoteTemporaryName(out.temporary.c_str());
    if (LinkUnnamed(fd, out.temporary) == 0) return true;
    const int e = errno;
    ForgetTemporaryName(out.temporary.c_str());
    out.temporary.clear();
    if (e != EEXIST) {
      error = Reason(e);
      return false;
    }
  }
  error = "no free temporary name in the folder";
  return false;
}

}  // namespace

AtomicOutput::~AtomicOutput() { AbortAtomicOutput(*this); }

bool BeginAtomicOutput(AtomicOutput& out, const std::string& path, std::string& error) {
  AbortAtomicOutput(out);
  int mode = -1;
  if (!MayReplace(path, mode, error)) return false;
  const std::string folder = FolderOf(path);
  // 0666: the kernel applies the umask (and a folder's default ACL), as
  // for any new file.
  if (const int fd = OpenUnnamed(folder); fd >= 0) {
    out.file = fdopen(fd, "wb");
    if (!out.file) {
      error = Reason(errno);
      close(fd);
      return false;
    }
    out.path = path;
    return true;
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    out.temporary = folder + RandomName();
    // Noted before it exists, so that no instant has it unnoted.
    NoteTemporaryName(out.temporary.c_str());
    const int fd = open(out.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int e = errno;
      ForgetTemporaryName(out.temporary.c_str());
      out.temporary.clear();
      if (e == EEXIST) continue;
      error = Reason(e);
      return false;
    }
    out.file = fdopen(fd, "wb");
    if (!out.file) {
      error = Reason(errno);
      close(fd);
      DropTemporaryName(out);
      return false;
    }
    out.path = path;
    return true;
  }
  error = "no free temporary name in the folder";
  return false;
}

bool WriteAtomicOutput(AtomicOutput& out, const void* bytes, std::size_t size, std::string& error) {
  if (!out.file) {
    error = "the output is closed";
    return false;
  }
  if (size > 0 && std::fwrite(bytes, 1, size, out.file) != size) return Fail(out, error, Reason(errno));
  return true;
}

bool CommitAtomicOutput(AtomicOutput& out, std::string& error) {
  if (!out.file) {
    error = "the output is closed";
    return false;
  }
  // Looked at again: a long recording gives the target time to change.
  int mode = -1;
  std::string refused;
  if (!MayReplace(out.path, mode, refused)) return Fail(out, error, refused);
  const int fd = fileno(out.file);
  if (std::fflush(out.file) != 0) return Fail(out, error, Reason(errno));
  // A 0000 file is replaced by a 0000 file.
  if (mode >= 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0) return Fail(out, error, Reason(errno));
  if (fsync(fd) != 0) return Fail(out, error, Reason(errno));
  const bool unnamed = out.temporary.empty();
  if (unnamed && mode < 0) {
    // A new file: named where it belongs in one step, and never replacing
    // one that has come meanwhile.
    if (LinkUnnamed(fd, out.path) == 0) {
      std::FILE* file = out.file;
      out.file = nullptr;
      std::fclose(file);  // complete and synced already
      return true;
    }
    if (errno != EEXIST) return Fail(out, error, Reason(errno));
    // Replaced after all, with the mode of the file that came.
    if (!MayReplace(out.path, mode, refused)) return Fail(out, error, refused);
    if (fchmod(fd, static_cast<mode_t>(mode)) != 0) return Fail(out, error, Reason(errno));
  }
  if (unnamed && !LinkTemporary(out, fd, error)) {
    AbortAtomicOutput(out);
    return false;
  }
  std::FILE* file = out.file;
  out.file = nullptr;
  if (std::fclose(file) != 0) {
    error = Reason(errno);
    DropTemporaryName(out);
    return false;
  }
  if (std::rename(out.temporary.c_str(), out.path.c_str()) != 0) {
    error = Reason(errno);
    DropTemporaryName(out);
    return false;
  }
  ForgetTemporaryName(out.temporary.c_str());
  out.temporary.clear();
  return true;
}

void AbortAtomicOutput(AtomicOutput& out) {
  if (out.file) {
    std::fclose(out.file);
    out.file = nullptr;
  }
  DropTemporaryName(out);
}
