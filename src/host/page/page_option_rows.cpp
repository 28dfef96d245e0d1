/*
 * Reads the page's --view value into PageOptions through an untyped pointer, which must really
 * point to that struct, and hands out the row for the shared option table.
 */
#include "host/page/page_options.h"

#include "services/text/printable.h"

namespace {

PageOptions& Page(void* fields) { return *static_cast<PageOptions*>(fields); }

// The page's own, which no native front end reads.
const OptionRow kPageRows[] = {
    {"--view", "board|screen", kPageHost,
     "board: the board alone, x 120 to 491 of the screen\n"
     "at its whole height, for its screenshots and\n"
     "recordings too; screen: the whole screen (default:\n"
     "the board on a narrow portrait touch screen)",
     [](void* f, const std::string& v) -> std::string {
       if (v != "board" && v != "screen") return "--view: not board or screen: " + Quoted(v);
       // Only two words get here; Auto stays when the option is absent.
       Page(f).view = v == "board" ? PageView::Board : PageView::Screen;
       return "";
     }},
};

}  // namespace

std::span<const OptionRow> PageOptionRows() { return kPageRows; }
