#pragma once
#include <string>
#include <vector>

#include "host/headless/headless_options.h"
#include "host/page/page_options.h"
#include "host/window/window_options.h"
#include "services/options/command_line.h"

// The one table of the program's options, derived from every front end's
// rows and the shared ones: the window's, the headless front end's, then
// common's. The native entry point parses with it; the page is handed it
// (page_main.cpp), since a front end includes no other.
const OptionTable& QuolbrinOptions();

// The native command line read with that table: the shared options, and
// each native front end's own into its struct.
struct QuolbrinCommandLine {
  ParsedCommandLine parsed;
  WindowOptions window;
  HeadlessOptions headless;
};
QuolbrinCommandLine ParseQuolbrinCommandLine(const std::vector<std::string>& arguments);

// The page's query arguments read so, with what the page takes of the
// window's and the headless front end's options copied into PageOptions.
PageCommandLine ParsePageArguments(const std::vector<std::string>& arguments);
