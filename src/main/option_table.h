#pragma once
#include "services/common/command_line.h"

// The one table of the program's options, derived from every front end's
// rows and the shared ones: the window's, the headless front end's, then
// common's. The native entry point parses with it; the page is handed it
// (page_main.cpp), since a front end includes no other.
const OptionTable& QuolbrinOptions();
