#pragma once
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/process.h"

namespace support {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Generous, so that only a run that hangs trips it, also in the sanitizer
// build on a busy machine.
inline constexpr std::chrono::milliseconds kRunTimeout{120000};

inline std::vector<std::string> QuolbrinCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{QUOLBRIN_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// Runs the built program to its end.
inline Finished RunQuolbrin(const std::vector<std::string>& arguments, const SpawnSetup& setup = {}) {
  Child child = Spawn(QuolbrinCommand(arguments), setup);
  if (child.pid < 0) {
    Finished failed;
    failed.err = child.spawnError;
    return failed;
  }
  return Wait(child, kRunTimeout);
}

// A fresh folder, removed with everything in it at the end of the test.
struct TempDir {
  std::filesystem::path path;

  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quolbrin-test-XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return (path / name).string(); }

  // Everything in the folder, sorted, to show what a run left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace support
