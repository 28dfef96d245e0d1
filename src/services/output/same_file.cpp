/*
 * Reduces each named file to an identity (a bare stream, a device and inode, or a resolved path)
 * and compares these in pairs, so that two spellings or links of one file count as one. IdentityOf
 * looks at the file system once per name and Same decides on the results alone. SameFileError and
 * ClosedStreamError return the first conflict as text, or an empty string.
 */
#include "services/output/same_file.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

// What a name stands for now.
struct Identity {
  int stream = -1;  // 0 or 1: standard input or output, not a regular file
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string resolved;  // where nothing exists yet
};

Identity IdentityOf(const NamedFile& f) {
  Identity id;
  struct stat st {};
  if (f.path == "-") {
    const int fd = f.writes ? 1 : 0;
    // A redirected stream gets the identity of the file behind it, so it matches that file given
    // by name.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      id.exists = true;
      id.device = st.st_dev;
      id.inode = st.st_ino;
    } else {
      id.stream = fd;
    }
    return id;
  }
  if (stat(f.path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
  }
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(f.path, ignored);
  // Resolves the part of the path that exists and keeps the rest: where "link" points to "dir", a
  // new "link/out" and "dir/out" come out equal.
  id.resolved = std::filesystem::weakly_canonical(absolute, ignored).lexically_normal().string();
  if (id.resolved.empty()) id.resolved = absolute.lexically_normal().string();
  return id;
}

bool Same(const Identity& a, const Identity& b) {
  // A name that is no bare stream has -1 here, so a terminal or pipe never equals a file.
  if (a.stream >= 0 || b.stream >= 0) return a.stream == b.stream;
  if (a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  return !a.resolved.empty() && a.resolved == b.resolved;
}

std::string Shown(const NamedFile& f) {
  if (f.path != "-") return f.option + " '" + f.path + "'";
  return f.option + (f.writes ? " (standard output)" : " (standard input)");
}

}  // namespace

std::string SameFileError(const std::vector<NamedFile>& files) {
  std::vector<Identity> ids;
  for (const NamedFile& f : files) ids.push_back(IdentityOf(f));
  for (std::size_t later = 1; later < files.size(); ++later)
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      const NamedFile &a = files[earlier], &b = files[later];
      // Comes before the identity test, which would match too but give the less exact message.
      if (a.writes && b.writes && a.path == "-" && b.path == "-")
        return a.option + " and " + b.option + " both write to standard output";
      // Two readers may share a file; a clash needs at least one writer.
      if (!(a.writes || b.writes) || !Same(ids[earlier], ids[later])) continue;
      return Shown(a) + " and " + Shown(b) + " are the same file";
    }
  return "";
}

std::string ClosedStreamError(const std::vector<NamedFile>& files, bool inputClosed, bool outputClosed) {
  for (const NamedFile& f : files) {
    if (f.path != "-" || !(f.writes ? outputClosed : inputClosed)) continue;
    return f.writes ? "cannot write " + f.option + " to standard output: it is closed"
                    : "cannot read " + f.option + " from standard input: it is closed";
  }
  return "";
}
