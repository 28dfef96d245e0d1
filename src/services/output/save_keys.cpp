/*
 * Runs begin, write and commit in that order, the first failure ending the chain, so a failed
 * write is never committed.
 */
#include "services/output/save_keys.h"

#include "services/output/atomic_output.h"

bool WriteKeyFile(const std::string& path, const std::string& text, std::string& error) {
  AtomicOutput out;
  return BeginAtomicOutput(out, path, error) && WriteAtomicOutput(out, text.data(), text.size(), error) &&
         CommitAtomicOutput(out, error);
}
