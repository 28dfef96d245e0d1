/*
 * Names key files by local time and writes them through an atomic output, stopping at the first
 * step that fails.
 */
#include "host/native/save_keys.h"

#include <cstdio>

#include "host/output/atomic_output.h"

std::string KeysFileName(const std::tm& t) {
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 print as 202401.
  std::snprintf(name, sizeof name, "quolbrin-%04d%02d%02d-%02d%02d%02d.keys", (t.tm_year + 1900) % 10000,
                (t.tm_mon + 1) % 100, t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  return name;
}

bool WriteKeyFile(const std::string& path, const std::string& text, std::string& error) {
  AtomicOutput out;
  return BeginAtomicOutput(out, path, error) && WriteAtomicOutput(out, text.data(), text.size(), error) &&
         CommitAtomicOutput(out, error);
}
