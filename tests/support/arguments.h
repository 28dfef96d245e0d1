#pragma once
#include <string>
#include <vector>

namespace support {

// An option with its value, as "--name value" or as "--name=value".
inline void AddOption(std::vector<std::string>& arguments, const std::string& name, const std::string& value,
                      bool joined) {
  if (joined) {
    arguments.push_back(name + "=" + value);
  } else {
    arguments.push_back(name);
    arguments.push_back(value);
  }
}

}  // namespace support
