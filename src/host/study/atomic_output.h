#pragma once
#include <string>

// Writes `bytes` to `path` whole or not at all: into a temporary file in the
// same folder, renamed over `path` once complete. Only a regular file, or
// nothing yet, is replaced. False with the reason in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
