// --keys-file on a script of a million keys: reading and parsing it, in keys
// per second; the whole file should take well under a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/keys/key_file.h"

namespace {

constexpr int kKeys = 1'000'000;

// A script as a person or a program might write one: a count every few
// keys, several keys a line, names and characters, now and then a comment.
std::string MillionKeyScript() {
  static const char* const kKeyNames[] = {"right", "left", "up", "down", "esc", "0", "a", "space"};
  std::string text = "# a long run\n0\n";
  std::uint64_t at = 0;
  for (int i = 1; i < kKeys; ++i) {
    if (i % 4 == 1) {
      at += 37;
      text += '@';
      text += std::to_string(at);
      text += ", ";
    }
    text += kKeyNames[i % 8];
    text += i % 4 == 0 ? (i % 64 == 0 ? "   # turn\n" : "\n") : ", ";
  }
  return text;
}

void ParseMillionKeys(benchmark::State& bench) {
  const std::string text = MillionKeyScript();
  for (auto _ : bench) {
    const KeyScriptResult script = ParseKeyFile(text);
    if (script.keys.size() != kKeys) bench.SkipWithError("not a million keys");
    benchmark::DoNotOptimize(script.keys.data());
  }
  bench.SetItemsProcessed(bench.iterations() * kKeys);
  bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(text.size()));
}

// From the file system, as the program reads it.
void ReadMillionKeys(benchmark::State& bench) {
  const char* base = std::getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/quolbrin-bench-XXXXXX";
  const int fd = mkstemp(path.data());
  const std::string text = MillionKeyScript();
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    bench.SkipWithError("cannot write the script");
    return;
  }
  close(fd);
  for (auto _ : bench) {
    const KeyScriptResult script = ReadKeyFile(path);
    if (script.keys.size() != kKeys) bench.SkipWithError("not a million keys");
    benchmark::DoNotOptimize(script.keys.data());
  }
  unlink(path.c_str());
  bench.SetItemsProcessed(bench.iterations() * kKeys);
  bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace

BENCHMARK(ParseMillionKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMillionKeys)->Unit(benchmark::kMillisecond);
