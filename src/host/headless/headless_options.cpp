/*
 * Turns the headless front end's arguments into fields in two stages. A row that takes a value
 * judges that value alone, then either writes it through an untyped pointer and returns an empty
 * string, or returns the message and leaves the field as it was. Rules that join several options
 * wait for RecordingOptionsError, which needs the whole command line parsed, because arguments may
 * come in any order.
 */
#include "host/headless/headless_options.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "services/options/option_values.h"
#include "services/options/recording_limits.h"
#include "services/text/printable.h"

namespace {

// The cast is unchecked: the rows work only when handed a HeadlessOptions as their fields.
HeadlessOptions& Headless(void* fields) { return *static_cast<HeadlessOptions*>(fields); }

const OptionRow kHeadlessRows[] = {
    {"--headless", nullptr, kHeadlessHost, "run on the in-memory machine, without a window",
     [](void* f, const std::string&) { return SetFlag(Headless(f).chosen); }},
    {"--record-every", "N", kHeadlessHost | kPageHost,
     "with --headless: a frame of --record every N polls,\n"
     "played at 1000 polls a second (default 40), N from\n"
     "1 to 655350 times --record-speed: a frame lasts at\n"
     "most 655.35 s, the longest a GIF delay holds; the\n"
     "page, given it in its query, records its whole run\n"
     "so, as a download when the run ends",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> every = ParseCount(v);
       // This bound ignores the speed, which a later argument may still change;
       // RecordingOptionsError applies the exact one. The empty result is tested first, before any
       // dereference.
       if (!every || *every < 1 || *every > kLargestRecordEvery)
         return "--record-every: not a count of polls from 1 to 655350 times --record-speed: " + Quoted(v);
       Headless(f).recordEvery = *every;
       return "";
     },
     "--record"},
    {"--record-from", "P", kHeadlessHost | kPageHost,
     "with --headless: the first frame of --record at poll\n"
     "P, any count of polls (default 0); the page: of the\n"
     "recording that --record-every asks",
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

std::string RecordingOptionsError(const ParsedCommandLine& parsed, const HeadlessOptions& headless) {
  const Options& o = parsed.options;
  // The limit grows with the speed: 655350 polls at speed 1, 327675 at 0.5.
  if (static_cast<double>(headless.recordEvery) > static_cast<double>(kLongestFramePolls) * o.recordSpeed) {
    char speed[32];
    std::snprintf(speed, sizeof speed, "%g", o.recordSpeed);
    return "--record-every: " + std::to_string(headless.recordEvery) +
           " polls make a frame longer than a GIF holds (655.35 s) at --record-speed " + speed +
           ": at most 655350 times the speed";
  }
  // Asks what was given, not the values, since a default looks like a typed 40. The first name in
  // this list is reported.
  if (headless.chosen && !o.record)
    for (const char* name :
         {"--record-every", "--record-from", "--record-speed", "--record-quiet", "--record-crop", "--record-scale"})
      if (OptionGiven(parsed, name)) return "option '" + std::string(name) + "' needs --record FILE.gif to shape";
  if (headless.chosen && !o.screenshot && OptionGiven(parsed, "--screenshot-crop"))
    return "option '--screenshot-crop' needs --screenshot FILE to shape";
  return "";
}
