// The page's way in from its script: the run of a query string, parsed
// with the one table of options, which the page could not derive itself
// without including the other front ends.
#include <emscripten/emscripten.h>

#include "host/page/web_entry.h"
#include "main/option_table.h"

// 0 once the run has ended, 2 for options that are wrong. `query` is on the
// heap: the page's longest is far more than the stack holds.
extern "C" EMSCRIPTEN_KEEPALIVE int quolbrin_web_run(const char* query) {
  return RunPage(query, QuolbrinOptions(), ParsePageArguments);
}
