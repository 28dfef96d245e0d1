#include "host/headless/headless_options.h"

#include "services/common/option_values.h"
#include "services/common/printable.h"

namespace {

HeadlessOptions& Headless(void* fields) { return *static_cast<HeadlessOptions*>(fields); }

const OptionRow kHeadlessRows[] = {
    {"--headless", nullptr, kHeadlessHost, "run on the in-memory machine, without a window",
     [](void* f, const std::string&) { return SetFlag(Headless(f).chosen); }},
    {"--record-every", "N", kHeadlessHost | kPageHost,
     "with --headless: a frame of --record every N polls,\n"
     "played at 1000 polls a second (default 40); the\n"
     "page records its whole run so, as a download",
     [](void* f, const std::string& v) { return SetEvery(Headless(f).recordEvery, "--record-every", v); }, "--record"},
    {"--record-from", "P", kHeadlessHost | kPageHost, "with --headless: the first frame of --record at poll P",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> from = ParseCount(v);
       if (!from) return "--record-from: not a count of polls: " + Quoted(v);
       Headless(f).recordFrom = *from;
       return "";
     },
     "--record-every"},
};

}  // namespace

std::span<const OptionRow> HeadlessOptionRows() { return kHeadlessRows; }
