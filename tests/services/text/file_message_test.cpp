#include "services/text/file_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every message about a file names it one way: what it is, then its name
// escaped, or standard output.
TEST(FileMessage, NamesAFileOneWay) {
  struct Case {
    const char* what;
    std::string path;
    bool toStdout;
    const char* named;
  };
  const Case cases[] = {
      {"trace", "run.csv", false, "the trace 'run.csv'"},
      {"trace", "-", true, "the trace to standard output"},
      {"keys", "a\nb.keys", false, "the keys 'a\\x0ab.keys'"},
      {nullptr, "p.png", false, "'p.png'"},
      {nullptr, "-", true, "to standard output"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNamed(c.what, c.path, c.toStdout), c.named) << c.named;
}

}  // namespace
