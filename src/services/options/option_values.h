#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "services/options/command_line.h"

// What the option rows of every front end read their values with, so that
// their errors are worded alike; each returns the error, or "".

// The flag `field` set.
std::string SetFlag(bool& field);

// A file name into `field`: anything but the empty string.
std::string SetFileName(std::optional<std::string>& field, const char* name, const std::string& v);

// What is wrong with `path` as the name of a file that `option` writes, or
// "": the empty name, and one that is only an extension (".png",
// "dir/.gif"), which would make a hidden file that nobody asked for.
std::string OutputNameError(const std::string& option, const std::string& path);

// An output's name (OutputNameError) into `field`; - is standard output.
std::string SetOutputName(std::optional<std::string>& field, const char* name, const std::string& v);

// A count of polls of at least 1 into `field`.
std::string SetEvery(std::uint64_t& field, const char* name, const std::string& v);

// A GIF name into `field`: one ending in .gif, or - for standard output;
// the error names the formats that are supported.
std::string SetGifName(std::optional<std::string>& field, const char* name, const std::string& v);

// "board" or "screen" into `field`.
std::string SetCrop(ScreenCrop& field, const char* name, const std::string& v);

// A decimal number, digits with at most one '.', above 0 and at most
// `largest`; nullopt otherwise.
std::optional<double> ParsePositiveDecimal(const std::string& text, double largest);

// Digits only, and more than `largest`: a number the user meant, too large.
bool TooLarge(const std::string& text, std::uint64_t largest);

// "--scale: too large: at most 16: '99'".
std::string TooLargeError(const std::string& option, std::uint64_t largest, const std::string& text);
