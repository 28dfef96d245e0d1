#pragma once
#include <ctime>
#include <string>

// "quolbrin-YYYYMMDD-HHMMSS.keys" for the local time `t`: F5's key file.
std::string KeysFileName(const std::tm& t);

// Writes `text` to `path` whole or not at all (AtomicOutput). False with the
// reason in `error` when the file cannot be written.
bool WriteKeyFile(const std::string& path, const std::string& text, std::string& error);
