/*
 * Translates between the page's query string and command-line arguments, and writes the page's
 * help. QueryArguments splits a query and decodes its parts, while LinkQuery builds one from a
 * record of keys. The two directions must agree: what KeptInQuery lets through unescaped has to
 * pass Decoded unchanged. QueryArguments does not check the length itself; QueryLengthError does
 * that separately. PageHelpText goes over the option table and prefers the wording in kPageWords.
 */
#include "host/page/web_query.h"

#include "services/options/command_line.h"
#include "services/text/hex.h"

namespace {

// A '%' not followed by two hex digits is kept as it is, as browsers do, so
// that the parser's message shows what was typed.
std::string Decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      // A real plus sign has to arrive as %2B.
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, 'A'. The result is not decoded again, so "%2541" ends as
      // "%41".
      out.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// An empty result means the query fits. The leading '?' is not counted, and exactly kLongestQuery
// bytes still pass.
std::string QueryLengthError(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  if (query.size() <= kLongestQuery) return {};
  return "the query string is " + std::to_string(query.size()) + " bytes long; the page takes at most " +
         std::to_string(kLongestQuery);
}

// Splits before decoding, so an escaped '&' or '=' stays inside its name or value.
// "?scale=2&eight-colour" gives "--scale=2" and "--eight-colour".
std::vector<std::string> QueryArguments(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::vector<std::string> arguments;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Without the test for npos, amp + 1 would wrap to 0 and the last pair would be read forever.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    // Skips what "a&&b" or a trailing '&' leaves, which would otherwise become a bare "--".
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    std::string argument("--");
    argument += Decoded(pair.substr(0, eq));
    // Only the first '=' divides, so later ones belong to the value. "scale=" keeps its '=' and
    // stays distinct from a plain "scale".
    if (eq != std::string_view::npos) {
      argument += '=';
      argument += Decoded(pair.substr(eq + 1));
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

namespace {

// Letters, digits and the marks that a query holds as themselves and that
// QueryArguments keeps as they are ('+' would become a space).
bool KeptInQuery(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (const char mark : {'-', '.', '_', '~', ',', ':', '@', '!', '*', '(', ')', '/', '\''})
    if (c == mark) return true;
  return false;
}

// Works byte by byte: a UTF-8 character outside ASCII becomes several escapes, which Decoded joins
// again.
void AppendEncoded(std::string& query, std::string_view text) {
  for (const char c : text) {
    if (KeptInQuery(c)) {
      query += c;
    } else {
      query += '%';
      AppendHexByte(query, static_cast<std::uint8_t>(c));
    }
  }
}

}  // namespace

// Writes only what is set, so the result may be empty, and has no leading '?'. With no clock or
// keys, sixteenColour false and 5000 polls it is "eight-colour&fast-until=5000".
std::string LinkQuery(const KeyRecord& record, bool sixteenColour, std::uint64_t polls) {
  std::string query;
  if (record.clock) query += "clock=" + ClockText(*record.clock);
  const std::string keys = KeyScriptText(record);
  if (!keys.empty()) {
    if (!query.empty()) query += '&';
    query += "keys=";
    AppendEncoded(query, keys);
  }
  if (!sixteenColour) query += query.empty() ? "eight-colour" : "&eight-colour";
  if (polls > 0) query += (query.empty() ? "fast-until=" : "&fast-until=") + std::to_string(polls);
  return query;
}

namespace {

// The command line's words for an option where they do not fit the page,
// which has no exit status, stderr or headless machine.
struct PageWords {
  const char* name;
  const char* help;
};
// Names carry their dashes because PageHelpText compares them with OptionRow's name. An option
// without an entry here keeps the table's own help.
constexpr PageWords kPageWords[] = {
    {"--polls", "answer N keyboard polls, then power off"},
    {"--record-speed",
     "play F9's recordings X times as fast as the run went, a time-lapse (default 1; at most 100000)"},
    {"--until-settled",
     "power off at the first check, every 1000 polls, that finds the board settled: no pick can change it until the "
     "rule window moves"},
    {"--until-fate", "power off once the fate is known: the board died, settled, or repeats exactly (cycling)"},
    {"--stats",
     "show frames and polls a second under the screen: the last second's while the run goes on, the whole run's once "
     "it has ended"},
    {"--help", "this page"},
    {"--version", "show the version"},
    {"--record-every",
     "record the whole run, a frame every N polls played at 1000 polls a second (default 40), offered as a download "
     "when it ends, in the format that record-format names"},
    {"--record-scale",
     "every pixel of F9's recordings and record-every's N x N, N from 1 to 8, with no smoothing (default 1 for GIF, "
     "2 for MP4 and WebM, so that the video's colour keeps each pixel)"},
    {"--record-format",
     "the format of F9's recordings and record-every's: gif (the default), or mp4 or webm where the browser has "
     "WebCodecs; F9's is the first choice of the page's format menu"},
    {"--record-from", "with record-every: the first frame at poll P"},
    {"--scale", "show each pixel of the screen N device pixels wide and high (default: the largest that fits)"},
};

// The help's lines as one, options named as the query string names them.
std::string PageText(const char* help) {
  std::string text;
  for (const char* c = help; *c; ++c) {
    if (*c == '\n') {
      text += ' ';
    } else if (c[0] == '-' && c[1] == '-' && (c == help || c[-1] == ' ' || c[-1] == '(')) {
      // Together with the loop's own step this passes both dashes, so "with --record-every" reads
      // "with record-every". Dashes inside a word stay.
      ++c;
    } else {
      text += *c;
    }
  }
  return text;
}

}  // namespace

// One line per option the page takes, with three fields set apart by tabs: name without dashes,
// value, help. An option with no value leaves the middle field empty, and PageText removes line
// breaks that would split the record.
std::string PageHelpText(const OptionTable& options) {
  std::string text;
  for (const OptionRow* row : options) {
    if (!(row->hosts & kPageHost)) continue;
    const char* help = row->help;
    for (const PageWords& words : kPageWords)
      if (std::string_view(words.name) == row->name) help = words.help;
    text += std::string(row->name + 2) + '\t' + (row->value ? row->value : "") + '\t' + PageText(help) + '\n';
  }
  return text;
}
