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
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string QueryLengthError(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  if (query.size() <= kLongestQuery) return {};
  return "the query string is " + std::to_string(query.size()) + " bytes long; the page takes at most " +
         std::to_string(kLongestQuery);
}

std::vector<std::string> QueryArguments(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  std::vector<std::string> arguments;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    std::string argument("--");
    argument += Decoded(pair.substr(0, eq));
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

// "  -h, --help" and "      --speed N|max" as the query string spells them,
// "      help" and "      speed=N|max", the column of their help kept, and
// "--speed" in the help text as "speed".
std::string QueryNames(const std::string& help) {
  std::string out;
  std::size_t at = 0;
  while (at < help.size()) {
    std::size_t end = help.find('\n', at);
    end = end == std::string::npos ? help.size() : end + 1;
    std::string line = help.substr(at, end - at);
    at = end;
    if (line.compare(0, 3, "  -") == 0 && line.compare(4, 2, ", ") == 0) line.replace(0, 6, "      ");
    if (line.compare(0, 8, "      --") == 0) {
      line.erase(6, 2);
      std::size_t name = line.find_first_of(" \n", 6);
      if (name != std::string::npos && line[name] == ' ' && name + 1 < line.size() && line[name + 1] != ' ') {
        line[name] = '=';
        name = line.find_first_of(" \n", name);
      }
      if (name != std::string::npos && line[name] == ' ') line.insert(name, "  ");
    }
    // Options named in the help text itself, as the query string names them.
    for (std::size_t dashes = line.find(" --"); dashes != std::string::npos; dashes = line.find(" --", dashes))
      line.erase(dashes + 1, 2);
    out += line;
  }
  return out;
}

}  // namespace

std::string PageHelpText(const OptionTable& options) {
  return "Quolbrin in a web page: an asynchronous cellular automaton on a hexagonal board.\n"
         "\n"
         "Keys: any key leaves the title (\"0\" for the large board); the arrow keys move\n"
         "and resize the rule window; Esc asks to quit, Enter then quits and Esc goes\n"
         "back; Ctrl+C or Pause/Break breaks off, Ctrl+S holds until the next key.\n"
         "The page's own keys: PageUp and PageDown double and halve the speed, F2 saves\n"
         "the screen as a PNG, F9 starts and stops a recording (an animated GIF, or MP4\n"
         "or WebM where the browser has WebCodecs), F11 toggles full screen. The touch\n"
         "keys under the screen type the same keys.\n"
         "\n"
         "The query string takes these options as name=value, or a bare name for a\n"
         "flag, joined by '&': ?clock=12:34:56.78&keys=0,@500,right&speed=max\n"
         "\n" +
         QueryNames(OptionsHelp(options, kPageHost));
}
