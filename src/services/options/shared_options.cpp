/*
 * Holds the rows that the front ends have in common, and hands them out as one span. A row's apply
 * function gets an untyped pointer to the parse's result, converts the value and stores it in
 * Options, or returns a message naming the option. Files are not opened here: the rows keep names
 * for the run to use later. --help and --version set the parse's action instead of an option.
 */
#include "services/options/shared_options.h"

#include <utility>

#include "services/options/option_values.h"
#include "services/options/recording_limits.h"
#include "services/text/printable.h"

namespace {

// The cast is unchecked: these rows must be applied with a pointer to a ParsedCommandLine, not to
// Options or to a front end's own struct.
ParsedCommandLine& Parsed(void* fields) { return *static_cast<ParsedCommandLine*>(fields); }
// Goes through the whole parse because --help and --version write its action, which lies outside
// Options.
Options& Shared(void* fields) { return Parsed(fields).options; }

// The machine's settings, the run's files and its end, as --help lists
// them after the chosen front end's.
const OptionRow kSharedRows[] = {
    {"--clock", "HH:MM:SS[.cc]", kEveryHost,
     "the time of day the machine reports (standing\n"
     "still); default: the real local time",
     [](void* f, const std::string& v) -> std::string {
       // Assigned before the check, so a value that does not parse leaves clock empty, even if an
       // earlier --clock had set it.
       Shared(f).clock = ParseClock(v);
       if (!Shared(f).clock) return "--clock: not a time of day HH:MM:SS[.cc]: " + Quoted(v);
       return "";
     }},
    {"--eight-colour", nullptr, kEveryHost, "a machine without the 16-colour capability",
     [](void* f, const std::string&) { return SetFlag(Shared(f).eightColour); }},
    {"--keys", "SCRIPT", kEveryHost,
     "keys typed on the machine's keyboard: a\n"
     "comma-separated list of printable characters, the\n"
     "names enter, esc, space, comma, hash, up, down,\n"
     "left, right, stop, ctrl-c, ctrl-s, 0xHH or 0xHHHH\n"
     "(a key by its code), none (a key that types\n"
     "nothing), end (the close button), off (the power,\n"
     "as --polls), and @N: the keys after it are typed\n"
     "once the program has made N keyboard polls",
     [](void* f, const std::string& v) -> std::string {
       // Parsed into a local first, so a script with an error leaves the keys as they were. A
       // second --keys replaces the first one's keys; it does not add to them.
       KeyScriptResult script = ParseKeyScript(v);
       if (!script.error.empty()) return "--keys: " + script.error;
       Shared(f).keys = std::move(script.keys);
       return "";
     }},
    {"--keys-file", "FILE", kHeadlessHost | kWindowHost,
     "the script read from FILE (-: standard input), in\n"
     "lines if need be, with # comments; its lines\n"
     "'clock HH:MM:SS.cc' (unless --clock is given) and\n"
     "'eight-colour' set the machine as those options do;\n"
     "at most 64 MiB, a line at most 1 MiB",
     [](void* f, const std::string& v) { return SetFileName(Shared(f).keysFile, "--keys-file", v); }},
    {"--save-keys", "FILE", kHeadlessHost | kWindowHost,
     "when the run ends, write the keys it got as a key\n"
     "file, which --keys-file replays (-: standard output)",
     [](void* f, const std::string& v) { return SetOutputName(Shared(f).saveKeys, "--save-keys", v); }},
    {"--polls", "N", kEveryHost, "answer N keyboard polls, then power off (exit 0)",
     [](void* f, const std::string& v) -> std::string {
       Shared(f).polls = ParseCount(v);
       // Asked before the general message, so that a long run of digits is told it is too large
       // and not that it is no count. With UINT64_MAX as the limit no parsed number can exceed it,
       // so this catches just the digits that ParseCount refused.
       if (!Shared(f).polls && TooLarge(v, UINT64_MAX)) return TooLargeError("--polls", UINT64_MAX, v);
       if (!Shared(f).polls) return "--polls: not a count of polls: " + Quoted(v);
       return "";
     }},
    {"--screenshot", "FILE", kHeadlessHost | kWindowHost,
     "when the run ends, write the screen as a PNG\n"
     "(-: standard output)",
     [](void* f, const std::string& v) { return SetOutputName(Shared(f).screenshot, "--screenshot", v); }},
    {"--screenshot-crop", "board|screen", kHeadlessHost | kWindowHost,
     "with --screenshot (the window: F12 too): the whole\n"
     "screen (default), or the board's columns, x from 120\n"
     "to 491, with the text over them",
     [](void* f, const std::string& v) { return SetCrop(Shared(f).screenshotCrop, "--screenshot-crop", v); }},
    {"--record", "FILE.gif", kHeadlessHost | kWindowHost,
     "record the screen to the end of the run, as the\n"
     "name's extension says: an animated GIF, .webp a\n"
     "lossless animated WebP, .mp4 H.264 video, .webm\n"
     "VP9 video; headless a frame every --record-every\n"
     "polls, in the window the frames shown, in real time\n"
     "(-: standard output)",
     [](void* f, const std::string& v) { return SetRecordingName(Shared(f).record, "--record", v); }},
    {"--record-crop", "board|screen", kHeadlessHost | kWindowHost,
     "with --record (the window: F9 too): the whole screen\n"
     "(default), or the board's columns, x from 120 to\n"
     "491, with the title, the legend and the prompts\n"
     "over them (not *Break*, at the left edge)",
     [](void* f, const std::string& v) { return SetCrop(Shared(f).recordCrop, "--record-crop", v); }},
    {"--record-scale", "N", kEveryHost,
     "with --record (the window and the page: F9 too):\n"
     "every pixel N x N, N from 1 to 8, no smoothing,\n"
     "square pixels whatever --aspect says (default 1; 2\n"
     "for .mp4 and .webm, so that the video's colour\n"
     "keeps each pixel)",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> n = ParseCount(v);
       // 0 has to be refused because recordScale uses it for the format's default. The bound is a
       // constant but the message and the help spell out 8, so they must change together.
       if (!n || *n < 1 || *n > kLargestRecordScale) return "--record-scale: not a scale from 1 to 8: " + Quoted(v);
       // The range check above makes the narrowing to int lossless.
       Shared(f).recordScale = static_cast<int>(*n);
       return "";
     }},
    {"--record-format", "gif|webp|mp4|webm", kEveryHost,
     "the format of F9's recordings (default gif), and of\n"
     "--record - on standard output, which has no\n"
     "extension to say it (the page: gif, mp4 or webm, of\n"
     "F9 and of record-every's recording)",
     [](void* f, const std::string& v) -> std::string {
       // The row sees the value but not which front end is parsing, so webp is accepted here for
       // the page too, although its help lists gif, mp4 and webm.
       if (!ParseRecordingFormat(v.c_str(), Shared(f).recordFormat))
         return "--record-format: not gif, webp, mp4 or webm: " + Quoted(v);
       return "";
     }},
    {"--record-speed", "X", kEveryHost,
     "with --record (the window: F9 too; the page: F9):\n"
     "play the recording X times as fast as the run went,\n"
     "from 0.001 (slow motion) to 100000 (a time-lapse);\n"
     "default 1",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<double> x = ParsePositiveDecimal(v, kFastestRecordSpeed);
       // The parser has already applied the upper bound and refused zero; the lower bound is left
       // to this test. "0.0005" parses and is refused here, while 0.001 and 100000 themselves are
       // accepted. The message repeats the two constants as text.
       if (!x || *x < kSlowestRecordSpeed) return "--record-speed: not a speed from 0.001 to 100000: " + Quoted(v);
       Shared(f).recordSpeed = *x;
       return "";
     }},
    {"--record-quiet", "S", kHeadlessHost | kWindowHost,
     "with --record (the window: F9 too): hold no frame\n"
     "longer than S seconds, from 0.02 to 600, cutting\n"
     "what changes nothing (default: off)",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<double> s = ParsePositiveDecimal(v, 600);
       // The lower bound also keeps the stored value off 0, which would mean no limit: 0.02
       // becomes 2.
       if (!s || *s < 0.02) return "--record-quiet: not a number of seconds from 0.02 to 600: " + Quoted(v);
       // Seconds to hundredths, rounded to the nearest. 0.29 * 100 comes out just under 29 in
       // floating point and a bare cast would give 28; adding 0.5 first gives 29. The largest
       // value, 600, becomes 60000, which still fits the 65535 of a GIF delay.
       Shared(f).recordQuietCs = static_cast<std::uint64_t>(*s * 100 + 0.5);
       return "";
     }},
    {"--trace", "FILE.csv", kHeadlessHost | kWindowHost,
     "write the population as CSV (polls, rule window,\n"
     "live cells, cells of each colour, cells changed,\n"
     "settled): a row every --trace-every polls and one\n"
     "at the end; - writes to standard output",
     [](void* f, const std::string& v) -> std::string {
       // Tested ahead of OutputNameError, which refuses an empty name too, so that the message can
       // mention standard output.
       if (v.empty()) return "--trace: needs a file name, or - for standard output";
       // "-" passes this check, since it is one character and not a dot, and is stored like any
       // other name.
       if (std::string error = OutputNameError("--trace", v); !error.empty()) return error;
       Shared(f).trace = v;
       return "";
     }},
    {"--trace-every", "N", kHeadlessHost | kWindowHost, "a --trace row every N polls (default 1000)",
     [](void* f, const std::string& v) { return SetEvery(Shared(f).traceEvery, "--trace-every", v); }},
    {"--until-settled", nullptr, kEveryHost,
     "power off (exit 0) at the first check, every 1000\n"
     "polls or at the --trace rows, that finds the board\n"
     "settled: no pick can change it until the rule\n"
     "window moves",
     [](void* f, const std::string&) { return SetFlag(Shared(f).untilSettled); }},
    {"--until-fate", nullptr, kEveryHost,
     "power off (exit 0) once the fate is known: the\n"
     "board died, settled, or repeats exactly (cycling)",
     [](void* f, const std::string&) { return SetFlag(Shared(f).untilFate); }},
    {"--stats", nullptr, kEveryHost,
     "on exit, print polls and polls per second (and in\n"
     "the window frames and frames per second) on\n"
     "stderr, and settled_at: the first check that found\n"
     "the board settled, or none; fate (open, died,\n"
     "settled, cycling), fate_at: the poll it is known\n"
     "from, and for cycling period and flickering",
     [](void* f, const std::string&) { return SetFlag(Shared(f).stats); }},
    {"--help", nullptr, kEveryHost, "show this help and exit",
     [](void* f, const std::string&) -> std::string {
       // Set unconditionally, so it replaces a Version that an earlier --version left.
       Parsed(f).action = ParsedCommandLine::Action::Help;
       return "";
     }},
    {"--version", nullptr, kEveryHost, "show the version and exit",
     [](void* f, const std::string&) -> std::string {
       // Leaves Help in place, so --help wins in either order: "--help --version" and "--version
       // --help" both end as Help.
       if (Parsed(f).action != ParsedCommandLine::Action::Help) Parsed(f).action = ParsedCommandLine::Action::Version;
       return "";
     }},
};

}  // namespace

// The span refers to an array that lives as long as the program, so the row pointers kept in an
// OptionTable or in a parse's list of given options stay valid.
std::span<const OptionRow> SharedOptionRows() { return kSharedRows; }
