#pragma once
#include <cctype>
#include <string>

namespace support {

// "quolbrin-YYYYMMDD-HHMMSS.png", or with "-N" before ".png" for a later one
// in the same second.
inline bool IsScreenshotName(const std::string& name) {
  const std::string head = "quolbrin-", tail = ".png";
  if (name.size() < head.size() + 15 + tail.size() || name.rfind(head, 0) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string stamp = name.substr(head.size(), name.size() - head.size() - tail.size());
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    const bool dash = i == 8 || (i == 15 && stamp.size() > 15);
    if (dash ? stamp[i] != '-' : !std::isdigit(static_cast<unsigned char>(stamp[i]))) return false;
  }
  return stamp.size() == 15 || stamp.size() > 16;
}

// The first screenshot name in `text`, or empty.
inline std::string FindScreenshotName(const std::string& text) {
  for (std::size_t at = text.find("quolbrin-"); at != std::string::npos; at = text.find("quolbrin-", at + 1)) {
    const std::size_t end = text.find(".png", at);
    if (end != std::string::npos && IsScreenshotName(text.substr(at, end + 4 - at)))
      return text.substr(at, end + 4 - at);
  }
  return {};
}

}  // namespace support
