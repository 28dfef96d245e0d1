/*
 * Describes the headless options as a table, tying a name, a value placeholder, the hosts and the
 * help text to a function that stores the value in Options. Those functions report by returning
 * text, and HeadlessOptionRows hands out a view of the table.
 */
#include "host/headless/headless_options.h"

#include "services/common/option_values.h"
#include "services/common/printable.h"

namespace {

const OptionRow kHeadlessRows[] = {
    {"--headless", nullptr, kHeadlessHost, "run on the in-memory machine, without a window",
     [](ParsedCommandLine& p, const std::string&) { return SetFlag(&Options::headless, p); }},
    {"--record-every", "N", kHeadlessHost | kPageHost,
     "with --headless: a frame of --record every N polls,\n"
     "played at 1000 polls a second (default 40); the\n"
     "page records its whole run so, as a download",
     [](ParsedCommandLine& p, const std::string& v) { return SetEvery(&Options::recordEvery, "--record-every", p, v); },
     "--record"},
    {"--record-from", "P", kHeadlessHost | kPageHost, "with --headless: the first frame of --record at poll P",
     [](ParsedCommandLine& p, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> from = ParseCount(v);
       // Returns before recordFrom is touched, so a bad value leaves the earlier setting in place.
       if (!from) return "--record-from: not a count of polls: " + Quoted(v);
       p.options.recordFrom = *from;
       return "";
     },
     "--record-every"},
};

}  // namespace

// The span refers to a static array, so it stays valid for the whole run.
std::span<const OptionRow> HeadlessOptionRows() { return kHeadlessRows; }
