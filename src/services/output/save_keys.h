#pragma once
#include <string>

// Writes `text` to `path` whole or not at all (AtomicOutput). False with the
// reason in `error` when the file cannot be written.
bool WriteKeyFile(const std::string& path, const std::string& text, std::string& error);
