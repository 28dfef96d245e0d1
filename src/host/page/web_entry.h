#pragma once
#include "host/page/page_options.h"
#include "services/options/command_line.h"

// The run of the page's query string, parsed by `parse` with `options`, the
// one table of every front end's rows: the page refuses those it does not
// take by name, as the command line does. 0 once the run has ended, 2 for
// options that are wrong.
int RunPage(const char* query, const OptionTable& options, PageParse parse);
