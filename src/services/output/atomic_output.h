#pragma once
// Every file the program writes goes through AtomicOutput: the file appears
// whole under its name, or the name keeps what it had (nothing, or the old
// file) — never a half-written file, never a temporary one left behind.
//
//   AtomicOutput out;
//   std::string error;
//   if (!BeginAtomicOutput(out, path, error)) ...;       // report `error`
//   while (...) if (!WriteAtomicOutput(out, bytes, n, error)) ...;
//   if (!CommitAtomicOutput(out, error)) ...;
//
// Where the file system has unnamed files (O_TMPFILE, and /proc/self/fd to
// link them), the bytes go to a file without a name in the target's folder:
// Commit flushes and syncs it and links it under the target's name, or, to
// replace a file, under a temporary name beside it (".quolbrin-" and random
// characters, so that it fits wherever the target's name fits) that it
// renames over the target at once: SIGKILL can leave nothing but that one
// instant's name. Elsewhere the bytes go to such a temporary file from the
// start. A fatal signal that RemoveTemporariesOnFatalSignals has set up
// leaves no temporary name either way. An output that is
// not committed (an error, an early return, an exception) is removed by
// AbortAtomicOutput or the destructor. After any failure the output is
// aborted already and every further call fails. Not for several threads.
//
// The file's mode: that of the regular file being replaced, else what the
// umask leaves of 0666. A target that is a symbolic link ("is a symbolic
// link") or anything but a regular file ("not a regular file") is refused,
// since the rename would put the new file in place of the link or device.
// The errors are reasons in words, without the file's name, for the caller
// to print after it (escaped with Printable).
#include <cstddef>
#include <cstdio>
#include <string>

struct AtomicOutput {
  std::FILE* file = nullptr;  // open from Begin until Commit or Abort
  std::string path;           // the target
  std::string temporary;      // the file's name beside the target while it has one

  AtomicOutput() = default;
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;
  ~AtomicOutput();
};

// Opens a temporary file beside `path` for writing (an output already begun
// is aborted first). False with a reason in `error` when the target is
// refused or no file can be made there.
bool BeginAtomicOutput(AtomicOutput& out, const std::string& path, std::string& error);

// Appends `size` bytes (buffered). False, aborted, on a write error.
bool WriteAtomicOutput(AtomicOutput& out, const void* bytes, std::size_t size, std::string& error);

// Flushes, syncs and renames the file into place. False, aborted, with the
// target as it was, when any step fails.
bool CommitAtomicOutput(AtomicOutput& out, std::string& error);

// Closes and removes the temporary file; the target is left as it was. Does
// nothing to an output not begun or already ended.
void AbortAtomicOutput(AtomicOutput& out);
