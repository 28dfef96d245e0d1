#include "host/headless/headless_options.h"

#include "services/common/option_values.h"

namespace {

const OptionRow kHeadlessRows[] = {
    {"--headless", nullptr, kHeadlessHost, "run on the in-memory machine, without a window",
     [](ParsedCommandLine& p, const std::string&) { return SetFlag(&Options::headless, p); }},
    {"--record-every", "N", kHeadlessHost,
     "with --headless: a frame of --record every N polls,\n"
     "shown for N/1000 seconds (default 40)",
     [](ParsedCommandLine& p, const std::string& v) { return SetEvery(&Options::recordEvery, "--record-every", p, v); },
     "--record"},
};

}  // namespace

std::span<const OptionRow> HeadlessOptionRows() { return kHeadlessRows; }
