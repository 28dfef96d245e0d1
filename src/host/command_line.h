#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/window_speed.h"
#include "screen/machine.h"

// The settings of the machine that the command line chooses; the program
// itself reads nothing.
struct Options {
  bool headless = false;
  bool eightColour = false;
  bool stats = false;
  std::optional<TimeOfDay> clock;
  std::vector<ScriptKey> keys;
  std::optional<std::string> keysFile;  // read into keys before the run ("-": stdin)
  std::optional<std::uint64_t> polls;
  std::optional<std::string> screenshot;
  // The window's.
  std::uint64_t speed = kDefaultSpeed;  // polls per second, or kUnlimitedSpeed
  int scale = 0;                        // 0: chosen to fit the display
  bool fourByThree = false;
  bool fullscreen = false;
};

struct ParsedCommandLine {
  enum class Action { Run, Help, Version, UsageError } action = Action::Run;
  Options options;
  std::string error;  // for UsageError: what was wrong, naming it
};

// GNU-style: "--polls 5", "--polls=5", "--" ends the options.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// "HH:MM:SS" or "HH:MM:SS.cc".
std::optional<TimeOfDay> ParseClock(const std::string& text);

std::string HelpText();
const char* VersionText();
