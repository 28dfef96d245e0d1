#pragma once
#include <string>
#include <vector>

// A file that one run names: an input it reads or an output it writes. "-"
// is standard input for a reader, standard output for a writer.
struct NamedFile {
  std::string option;  // as the message names it: "--plot"
  std::string path;    // as given
  bool writes = false;
};

// The first output that is the same file as another of `files` (an input,
// or another output), or the second output on standard output, as one line
// for a usage error; "" when every output is a file of its own. The same
// file: the same device and inode where both exist (standard input or
// output counts when it is a regular file), the same resolved path where
// neither does.
std::string SameFileError(const std::vector<NamedFile>& files);

// The first of `files` that is "-" where that stream is closed (standard
// input for a reader, standard output for a writer), as one line; "" when
// none is.
std::string ClosedStreamError(const std::vector<NamedFile>& files, bool inputClosed, bool outputClosed);
