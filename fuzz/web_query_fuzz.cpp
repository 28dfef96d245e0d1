// The page's query string on arbitrary bytes, refused past the page's limit
// as the page refuses it: below that, every pair becomes one long option no
// longer than it was written, the command line refuses nothing without a
// message, and a run the page takes links back to the same clock, keys,
// colours and point.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "host/page/web_query.h"
#include "main/option_table.h"
#include "script_text.h"
#include "services/keys/key_record.h"
#include "services/options/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view query(reinterpret_cast<const char*>(data), size);
  std::string_view pairs = query;
  if (!pairs.empty() && pairs.front() == '?') pairs.remove_prefix(1);
  const std::string tooLong = QueryLengthError(query);
  if (pairs.size() > kLongestQuery) {
    FUZZ_CHECK(!tooLong.empty() && fuzz::OneReadableLine(tooLong), "a query of %zu bytes taken", pairs.size());
    return 0;
  }
  FUZZ_CHECK(tooLong.empty(), "a query of %zu bytes refused: %s", pairs.size(), tooLong.c_str());

  const std::vector<std::string> arguments = QueryArguments(query);
  std::size_t taken = 0;
  for (std::string_view rest = pairs;;) {
    const std::size_t amp = rest.find('&');
    const std::size_t length = amp == std::string_view::npos ? rest.size() : amp;
    if (length > 0) {
      FUZZ_CHECK(taken < arguments.size(), "pair %zu has no argument", taken);
      const std::string& a = arguments[taken];
      // "--" and at most one byte for each byte written: an escape is three.
      FUZZ_CHECK(a.compare(0, 2, "--") == 0 && a.size() <= 2 + length, "'%s' from a pair of %zu bytes", a.c_str(),
                 length);
      ++taken;
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  FUZZ_CHECK(taken == arguments.size(), "%zu arguments from %zu pairs", arguments.size(), taken);

  const PageCommandLine read = ParsePageArguments(arguments);
  const ParsedCommandLine& parsed = read.parsed;
  if (parsed.action == ParsedCommandLine::Action::UsageError) {
    FUZZ_CHECK(!parsed.error.empty(), "a usage error without a message");
    return 0;
  }
  if (parsed.action != ParsedCommandLine::Action::Run || FirstOptionNotFor(parsed, kPageHost)) return 0;

  const Options& o = parsed.options;
  const std::uint64_t polls = read.page.fastUntil.value_or(0);
  const KeyRecord record{o.clock, o.keys.data(), o.keys.size(), {}, !o.eightColour};
  const std::string link = LinkQuery(record, !o.eightColour, polls);
  const PageCommandLine readAgain = ParsePageArguments(QueryArguments("?" + link));
  const ParsedCommandLine& again = readAgain.parsed;
  FUZZ_CHECK(again.action == ParsedCommandLine::Action::Run, "the link '%s': %s", link.c_str(), again.error.c_str());
  const Options& p = again.options;
  FUZZ_CHECK((p.clock ? ClockText(*p.clock) : "") == (o.clock ? ClockText(*o.clock) : ""), "the link '%s'",
             link.c_str());
  FUZZ_CHECK(fuzz::SameKeys(p.keys, o.keys), "the link '%s' types other keys", link.c_str());
  FUZZ_CHECK(p.eightColour == o.eightColour, "the link '%s'", link.c_str());
  FUZZ_CHECK(readAgain.page.fastUntil == (polls > 0 ? std::optional<std::uint64_t>(polls) : std::nullopt),
             "the link '%s'", link.c_str());
  return 0;
}
