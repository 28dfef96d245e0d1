/*
 * Turns an argument list into a ParsedCommandLine and prints help, both driven by the same table
 * of OptionRow pointers. JoinOptionRows builds that table; ParseCommandLine walks the arguments
 * once, finds each option's row and lets the row's apply write into the structure that belongs to
 * it. The rows met are kept in order in `given`, which the checks between options and callers of
 * OptionGiven then read. Rows are matched to their fields by address, so the table must point at
 * the very rows handed over in `own` or at the shared ones, not at copies.
 */
#include "services/options/command_line.h"

#include <cstddef>

#include "services/options/shared_options.h"
#include "services/text/printable.h"

namespace {

// The one-letter names that GNU programs give these two.
struct ShortName {
  const char* letter;
  const char* name;
};
constexpr ShortName kShortNames[] = {{"-h", "--help"}, {"-V", "--version"}};

const char* ShortNameOf(const OptionRow& row) {
  for (const ShortName& s : kShortNames)
    if (std::string(s.name) == row.name) return s.letter;
  return nullptr;
}

const OptionRow* FindOption(const OptionTable& table, const std::string& name) {
  for (const OptionRow* row : table)
    if (name == row->name) return row;
  return nullptr;
}

// "      --speed N|max        keyboard polls ...": the option in a column of
// its own, its help beside it, continued below.
void AppendHelp(std::string& text, const OptionRow& row) {
  // Six characters of prefix, the name and the value come first: "--speed N|max" makes 19, so 8
  // spaces follow. A line of 27 or more gets its help on the next line, which keeps at least one
  // space between the two.
  constexpr std::size_t kHelpColumn = 27;
  const char* letter = ShortNameOf(row);
  std::string line = (letter ? std::string("  ") + letter + ", " : std::string("      ")) + row.name +
                     (row.value ? std::string(" ") + row.value : "");
  line +=
      line.size() < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : "\n" + std::string(kHelpColumn, ' ');
  text += line;
  for (const char* c = row.help; *c; ++c) {
    text += *c;
    if (*c == '\n') text += std::string(kHelpColumn, ' ');
  }
  text += '\n';
}

}  // namespace

ParsedCommandLine ParseCommandLine(const OptionTable& table, const std::vector<std::string>& arguments,
                                   std::initializer_list<OptionFields> own, CommandOperands operands) {
  const bool takesOperands = operands == CommandOperands::Taken;
  ParsedCommandLine result;
  // The structure that a row's apply expects behind its void pointer: the result itself for shared
  // rows, else the fields paired with the row in `own`. Null means that the table offers a row
  // nobody here can store.
  auto fieldsOf = [&](const OptionRow* row) -> void* {
    for (const OptionRow& shared : SharedOptionRows())
      if (&shared == row) return &result;
    for (const OptionFields& part : own)
      for (const OptionRow& r : part.rows)
        if (&r == row) return part.fields;
    return nullptr;
  };
  // Returns a copy of the result, so options and operands taken before the error are still in it.
  auto fail = [&](std::string message) {
    result.action = ParsedCommandLine::Action::UsageError;
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (name == "--") {
      if (takesOperands) {
        result.operands.insert(result.operands.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                               arguments.end());
      } else if (i + 1 < arguments.size()) {
        return fail("unexpected argument " + Quoted(arguments[i + 1]));
      }
      break;
    }
    // Only where the table has the long one: "-V" stays unknown as itself.
    for (const ShortName& s : kShortNames)
      if (name == s.letter && FindOption(table, s.name)) name = s.name;
    // A lone "-" passes as an operand, but "-5" is refused unless it comes after "--".
    if (name.size() > 1 && name[0] == '-' && name[1] != '-') return fail("unknown option " + Quoted(name));
    if (name.rfind("--", 0) != 0) {
      if (!takesOperands) return fail("unexpected argument " + Quoted(name));
      result.operands.push_back(name);
      continue;
    }
    // Splits at the first '=' only: "--keys=a=b" gives the name "--keys" and the value "a=b". An
    // empty value, as in "--keys=", still counts as given.
    if (const auto eq = name.find('='); eq != std::string::npos) {
      // "--=x" has no name to report but itself.
      if (eq == 2) return fail("unknown option " + Quoted(name));
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionRow* row = FindOption(table, name);
    if (!row) return fail("unknown option " + Quoted(name));
    if (!row->value && value) return fail("option '" + name + "' takes no value");
    if (row->value && !value) {
      if (i + 1 >= arguments.size()) return fail("option '" + name + "' needs a value");
      // The next argument is taken whatever it looks like, even if it starts with dashes; the
      // increment keeps the loop from reading it again as an option.
      value = arguments[++i];
    }
    void* fields = fieldsOf(row);
    if (!fields) return fail("option '" + name + "' is not read here");
    // An option given twice is listed and applied twice, in order.
    result.given.push_back(row);
    if (std::string error = row->apply(fields, value.value_or("")); !error.empty()) return fail(std::move(error));
  }
  // Checked after the loop, so the order in which the options were typed makes no difference.
  if (OptionGiven(result, "--keys") && OptionGiven(result, "--keys-file"))
    return fail("options '--keys' and '--keys-file' cannot be used together");
  if (OptionGiven(result, "--headless"))
    if (const OptionRow* window = FirstOptionNotFor(result, kHeadlessHost))
      return fail("option '" + std::string(window->name) + "' is for the window, not with --headless");
  return result;
}

// Rows with `follows` wait until the others are placed, then each goes right after the row it
// names, or to the end if that is not in the table yet. Of two that follow the same row, the later
// one lands first. The table holds pointers, so the rows must outlive it.
OptionTable JoinOptionRows(std::initializer_list<std::span<const OptionRow>> parts) {
  OptionTable table;
  std::vector<const OptionRow*> following;
  for (const std::span<const OptionRow> part : parts)
    for (const OptionRow& row : part) (row.follows ? following : table).push_back(&row);
  for (const OptionRow* row : following) {
    auto after = table.begin();
    while (after != table.end() && std::string((*after)->name) != row->follows) ++after;
    table.insert(after == table.end() ? after : after + 1, row);
  }
  return table;
}

bool OptionGiven(const ParsedCommandLine& parsed, const char* name) {
  for (const OptionRow* row : parsed.given)
    if (std::string(name) == row->name) return true;
  return false;
}

// Goes by command-line order; a row passes if it shares at least one host bit with `host`.
const OptionRow* FirstOptionNotFor(const ParsedCommandLine& parsed, unsigned host) {
  for (const OptionRow* row : parsed.given)
    if (!(row->hosts & host)) return row;
  return nullptr;
}

std::string HelpText(const OptionTable& table, bool withStudy) {
  std::string text = "Usage: quolbrin [OPTION]...\n";
  // help2man takes the "or:" line into the manual page's synopsis.
  if (withStudy) text += "  or:  quolbrin study [OPTION]...\n";
  text += "An asynchronous cellular automaton on a hexagonal board, in a window.\n";
  if (withStudy)
    text += R"(
quolbrin study runs the program headless once for each board, rule window
and clock, on every core, until each run's fate is known, and writes a CSV row
a run and a picture of them all; 'quolbrin study --help' lists its options.
)";
  text += R"(
Keys: any key leaves the title ("0" for the large board); the arrow keys move
and resize the rule window; Esc asks to quit, Enter then quits and Esc goes
back; Ctrl+C or Pause/Break breaks off, Ctrl+S holds until the next key.
The window's own keys: F11 fullscreen, F12 a screenshot into the current
folder, F9 starts and stops a recording (an animated GIF) into the current
folder, F5 saves the keys so far into a key file there (quolbrin-DATE-TIME.keys,
which --keys-file replays), PageUp and PageDown double and halve the speed.

Options of the window:
)";
  // The page's own rows are for its query string, not this command line.
  for (const OptionRow* row : table)
    if (!(row->hosts & kHeadlessHost) && (row->hosts & kWindowHost)) AppendHelp(text, *row);
  text += "\nOptions (settings of the machine the program runs on):\n";
  // Rows for both hosts appear here only, since the loop above skips those with the headless bit.
  for (const OptionRow* row : table)
    if (row->hosts & kHeadlessHost) AppendHelp(text, *row);
  return text;
}

std::string OptionsHelp(const OptionTable& table, unsigned host) {
  std::string text;
  for (const OptionRow* row : table)
    if (row->hosts & host) AppendHelp(text, *row);
  return text;
}

// Joined at compile time, so QUOLBRIN_VERSION must be a string literal.
const char* VersionText() { return "quolbrin " QUOLBRIN_VERSION; }
