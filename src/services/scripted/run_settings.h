#pragma once
#include "services/keys/key_script.h"
#include "services/options/command_line.h"
#include "services/scripted/scripted_machine.h"

// The settings of a run, composed here alone for every front end: the
// options' (the command line's or the page's query string's); with a
// --keys-file, its keys, its clock line unless --clock is given and its
// eight-colour line; the defaults otherwise. The settled check runs when
// --stats, --until-settled or --trace asks for it, every --trace-every polls
// with a trace and every 1000 without; the trace's CSV and the frames are
// the front end's to attach, and so are a paced one's speed and its
// --fast-until.
MachineSettings RunSettings(const Options& o, KeyScriptResult keyFile = {});
