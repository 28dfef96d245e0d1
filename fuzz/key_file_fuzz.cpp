// The --keys-file parser on arbitrary bytes: it never reads outside the
// text, its messages are one readable line that says where, a file laid out
// as one --keys script means what --keys makes of it, and one token a line
// means the same as the comma-separated script, with or without a byte order
// mark before it; what it reads, written as a key file, reads back the same
// and writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "script_text.h"
#include "services/keys/key_file.h"
#include "services/keys/key_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const KeyScriptResult parsed = ParseKeyFile(text);
  if (!parsed.error.empty()) {
    FUZZ_CHECK(fuzz::OneReadableLine(parsed.error), "error: %s", parsed.error.c_str());
    FUZZ_CHECK(parsed.error.rfind("line ", 0) == 0 && parsed.error.find(", column ") != std::string::npos,
               "error without its place: %s", parsed.error.c_str());
    FUZZ_CHECK(parsed.keys.empty());
  } else {
    // Written back, it reads as the same keys and clock, and writes the
    // same bytes again.
    const std::string saved =
        KeyFileText(KeyRecord{parsed.clock, parsed.keys.data(), parsed.keys.size(), {}, !parsed.eightColour});
    const KeyScriptResult reread = ParseKeyFile(saved);
    FUZZ_CHECK(reread.error.empty(), "the saved file does not read: %s", reread.error.c_str());
    FUZZ_CHECK(fuzz::SameKeys(reread.keys, parsed.keys), "the saved file means other keys:\n%s", saved.c_str());
    FUZZ_CHECK(
        KeyFileText(KeyRecord{reread.clock, reread.keys.data(), reread.keys.size(), {}, !reread.eightColour}) == saved,
        "saved twice, two files:\n%s", saved.c_str());
  }

  // A byte order mark before the first line changes nothing.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const bool marked = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (!marked) {
    const KeyScriptResult withMark = ParseKeyFile(std::string(kByteOrderMark) + std::string(text));
    FUZZ_CHECK(withMark.error == parsed.error && fuzz::SameKeys(withMark.keys, parsed.keys),
               "with a byte order mark: '%s', without: '%s'", withMark.error.c_str(), parsed.error.c_str());
  }

  // Without what only files have (comments, blanks, lines, a closing comma,
  // the machine's line, a byte order mark), the file is a --keys script and
  // says what the script says.
  const bool plain = text.find_first_of("#\n\r \t") == std::string_view::npos && (text.empty() || text.back() != ',') &&
                     text != "eight-colour" && !marked;
  if (!plain) return 0;
  const KeyScriptResult script = ParseKeyScript(text);
  FUZZ_CHECK(script.error.empty() == parsed.error.empty(), "'%s': as --keys '%s', as a file '%s'",
             std::string(text).c_str(), script.error.c_str(), parsed.error.c_str());
  if (!script.error.empty()) {
    // The same reason, with its place in the file before it.
    if (script.error.rfind("empty key", 0) != 0)
      FUZZ_CHECK(
          parsed.error.size() > script.error.size() &&
              parsed.error.compare(parsed.error.size() - script.error.size(), script.error.size(), script.error) == 0,
          "as --keys '%s', as a file '%s'", script.error.c_str(), parsed.error.c_str());
    return 0;
  }
  FUZZ_CHECK(fuzz::SameKeys(parsed.keys, script.keys), "'%s' means other keys in a file", std::string(text).c_str());
  std::string lines(text);
  for (char& c : lines)
    if (c == ',') c = '\n';
  const KeyScriptResult again = ParseKeyFile(lines);
  FUZZ_CHECK(again.error.empty() && fuzz::SameKeys(again.keys, script.keys), "'%s' a token a line: %s",
             std::string(text).c_str(), again.error.c_str());
  return 0;
}
