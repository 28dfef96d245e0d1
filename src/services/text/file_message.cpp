/*
 * Builds the wording of file errors in two steps: FileNamed makes the phrase, which SayCannot
 * prints as given.
 */
#include "services/text/file_message.h"

#include <cstdio>

#include "services/text/printable.h"

std::string FileNamed(const char* what, const std::string& path, bool toStdout) {
  std::string named;
  if (what) named.append("the ").append(what).append(" ");
  // The path is not used in this case.
  if (toStdout) return named.append("to standard output");
  return named.append("'").append(Printable(path)).append("'");
}

void SayCannot(const char* program, const char* act, const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "%s: cannot %s %s: %s\n", program, act, file.c_str(), reason.c_str());
}
