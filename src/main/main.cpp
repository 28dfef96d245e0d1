// The entry point: reads the command line and chooses a front end, the
// study, the headless run or the window.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/headless_run.h"
#include "host/study/study_main.h"
#include "host/window/window_run.h"
#include "main/option_table.h"
#include "services/keys/key_file.h"
#include "services/options/command_line.h"
#include "services/output/same_file.h"
#include "services/scripted/run_settings.h"
#include "services/system/standard_descriptors.h"
#include "services/system/start_up.h"
#include "services/text/printable.h"

namespace {

// --help and --version succeed only if what they print arrives: not when
// standard output was closed, though /dev/null takes it.
int Printed(const char* text) {
  if (StartedWithout(1) || std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("quolbrin: write error on standard output\n", stderr);
    return 1;
  }
  return 0;
}

// The files the options name: the key file read, the others written.
std::vector<NamedFile> NamedFiles(const Options& o) {
  std::vector<NamedFile> files;
  const std::pair<const char*, const std::optional<std::string>*> named[] = {{"--keys-file", &o.keysFile},
                                                                             {"--save-keys", &o.saveKeys},
                                                                             {"--screenshot", &o.screenshot},
                                                                             {"--record", &o.record},
                                                                             {"--trace", &o.trace}};
  for (const auto& [option, path] : named)
    if (*path) files.push_back({option, **path, std::string(option) != "--keys-file"});
  return files;
}

int UsageError(const std::string& error) {
  std::fprintf(stderr, "quolbrin: %s\nTry 'quolbrin --help' for more information.\n", Printable(error).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  StartUp();
  // A subcommand with options of its own, which forks this process for
  // its runs: nothing of the run below is set up for it.
  if (argc > 1 && std::string(argv[1]) == "study") return StudyMain(std::vector<std::string>(argv + 2, argv + argc));
  const QuolbrinCommandLine read = ParseQuolbrinCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  const ParsedCommandLine& parsed = read.parsed;
  switch (parsed.action) {
    case ParsedCommandLine::Action::UsageError: return UsageError(parsed.error);
    case ParsedCommandLine::Action::Help: return Printed(HelpText(QuolbrinOptions(), true).c_str());
    case ParsedCommandLine::Action::Version: return Printed((std::string(VersionText()) + "\n").c_str());
    case ParsedCommandLine::Action::Run: break;
  }
  const Options& o = parsed.options;
  if (const std::string clash = SameFileError(NamedFiles(o)); !clash.empty()) return UsageError(clash);
  if (const std::string closed = ClosedStreamError(NamedFiles(o), StartedWithout(0), StartedWithout(1));
      !closed.empty()) {
    std::fprintf(stderr, "quolbrin: %s\n", Printable(closed).c_str());
    return 1;
  }
  KeyScriptResult keyFile;
  if (o.keysFile) {
    keyFile = ReadKeyFile(*o.keysFile);
    if (!keyFile.error.empty()) return UsageError("--keys-file '" + *o.keysFile + "': " + keyFile.error);
  }
  MachineSettings settings = RunSettings(o, std::move(keyFile));
  if (read.headless.chosen) return RunHeadless(o, read.headless, std::move(settings));
  if (const OptionRow* headlessOnly = FirstOptionNotFor(parsed, kWindowHost))
    return UsageError("option '" + std::string(headlessOnly->name) + "' is for --headless, not for the window");
  return RunWindow(o, read.window, std::move(settings));
}
