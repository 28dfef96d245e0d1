/*
 * Merges the parsed options with a key file's contents into one MachineSettings.
 */
#include "services/scripted/run_settings.h"

#include <utility>

MachineSettings RunSettings(const Options& o, KeyScriptResult keyFile) {
  MachineSettings settings;
  // Either source can turn sixteen colours off, and neither can turn them back on.
  settings.sixteenColour = !o.eightColour && !keyFile.eightColour;
  settings.clock = o.clock ? o.clock : keyFile.clock;
  // --keys is not given with --keys-file; a long script is held once.
  settings.keys = o.keysFile ? std::move(keyFile.keys) : o.keys;
  settings.polls = o.polls;
  // untilFate switches the checks on as well.
  settings.observe.checks = o.stats || o.untilSettled || o.untilFate || o.trace;
  settings.observe.checkEvery = o.trace ? o.traceEvery : kSettleCheckEvery;
  settings.observe.untilSettled = o.untilSettled;
  settings.observe.untilFate = o.untilFate;
  return settings;
}
