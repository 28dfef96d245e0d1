/*
 * Turns the values of the window's options into WindowOptions fields. Each row carries a function
 * that gets the struct as an untyped pointer and returns an empty string on success or the error
 * message. The parsers in option_table.cpp join these rows with the other front ends' and supply
 * the struct they write to.
 */
#include "host/window/window_options.h"

#include <cstdint>
#include <optional>

#include "services/options/option_values.h"
#include "services/pace/speed.h"
#include "services/text/printable.h"

namespace {

constexpr std::uint64_t kLargestScale = 16;

// The cast is unchecked, so these rows must be paired with a WindowOptions, as both parsers in
// option_table.cpp do.
WindowOptions& Window(void* fields) { return *static_cast<WindowOptions*>(fields); }

// The help text spells the limit out in digits, so a changed constant stops the build here.
static_assert(kFastestPacedSpeed == 1048576, "--speed's help names the fastest paced step");

// As --help lists them under "Options of the window".
const OptionRow kWindowRows[] = {
    {"--speed", "N|max", kWindowHost | kPageHost,
     "keyboard polls per second, which are the cells\n"
     "processed per second while the board runs\n"
     "(default 1000); max: as fast as the computer can,\n"
     "as is any N above 1048576, the fastest paced step",
     [](void* f, const std::string& v) -> std::string {
       // 1048576 is kept as given, while 1048577 is stored as kUnlimitedSpeed.
       const std::optional<std::uint64_t> speed = ParseSpeed(v);
       if (!speed) return "--speed: not a number of polls per second or 'max': " + Quoted(v);
       // Paced above the ladder's top, the visits would come so many polls
       // apart that a wait for a key would spin between them.
       Window(f).speed = *speed > kFastestPacedSpeed ? kUnlimitedSpeed : *speed;
       return "";
     }},
    {"--fast-until", "N", kWindowHost | kPageHost,
     "as fast as the computer can until N keyboard polls,\n"
     "then at --speed: a replay that reaches its point at\n"
     "once and goes on live",
     [](void* f, const std::string& v) -> std::string {
       Window(f).fastUntil = ParseCount(v);
       // The field is already overwritten at this point, so a refused value leaves it empty.
       if (!Window(f).fastUntil && TooLarge(v, UINT64_MAX)) return TooLargeError("--fast-until", UINT64_MAX, v);
       if (!Window(f).fastUntil) return "--fast-until: not a count of polls: " + Quoted(v);
       return "";
     }},
    {"--scale", "N", kWindowHost | kPageHost,
     "show each pixel N times as wide and high (default:\n"
     "the largest that fits the display, at most 2)",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> scale = ParseCount(v);
       if (TooLarge(v, kLargestScale)) return TooLargeError("--scale", kLargestScale, v);
       // 0 is refused although it is a count, since a stored scale of 0 means one chosen to fit;
       // 17 has already got the too-large message.
       if (!scale || *scale < 1 || *scale > kLargestScale)
         return "--scale: not a whole number from 1 to " + std::to_string(kLargestScale) + ": " + Quoted(v);
       Window(f).scale = static_cast<int>(*scale);
       return "";
     }},
    {"--aspect", "4:3|16:10", kWindowHost,
     "4:3 stretches the picture to that shape; 16:10\n"
     "(default) keeps the pixels square",
     [](void* f, const std::string& v) -> std::string {
       if (v != "4:3" && v != "16:10") return "--aspect: not 4:3 or 16:10: " + Quoted(v);
       Window(f).fourByThree = v == "4:3";
       return "";
     }},
    {"--fullscreen", nullptr, kWindowHost, "start in fullscreen",
     [](void* f, const std::string&) { return SetFlag(Window(f).fullscreen); }},
};

}  // namespace

// The rows are static, so the span stays valid for the whole run.
std::span<const OptionRow> WindowOptionRows() { return kWindowRows; }
