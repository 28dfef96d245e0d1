// The --keys parser on arbitrary bytes: it never reads outside the text, a
// script it accepts means exactly what it says when written back, and a
// script it refuses gets a message fit for one terminal line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "script_text.h"
#include "services/keys/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const KeyScriptResult parsed = ParseKeyScript(script);
  if (!parsed.error.empty()) {
    FUZZ_CHECK(fuzz::OneReadableLine(parsed.error), "error: %s", parsed.error.c_str());
    return 0;
  }

  // Every token but the @N ones is one key, in order, at a count that never
  // goes back.
  std::size_t tokens = 0, counts = 0;
  if (!script.empty()) {
    tokens = 1;
    for (std::size_t i = 0; i < script.size(); ++i) {
      if (script[i] == ',') ++tokens;
      if (script[i] == '@' && (i == 0 || script[i - 1] == ',') && i + 1 < script.size() && script[i + 1] != ',')
        ++counts;
    }
  }
  FUZZ_CHECK(parsed.keys.size() == tokens - counts, "%zu keys from %zu tokens, %zu of them counts", parsed.keys.size(),
             tokens, counts);
  for (std::size_t i = 1; i < parsed.keys.size(); ++i) FUZZ_CHECK(parsed.keys[i - 1].at <= parsed.keys[i].at);

  const auto text = fuzz::ScriptText(parsed.keys);
  FUZZ_CHECK(text.has_value(), "a parsed key that no script can name");
  const KeyScriptResult again = ParseKeyScript(*text);
  FUZZ_CHECK(again.error.empty(), "'%s' written back as '%s': %s", std::string(script).c_str(), text->c_str(),
             again.error.c_str());
  FUZZ_CHECK(fuzz::SameKeys(parsed.keys, again.keys), "'%s' written back as '%s' means other keys",
             std::string(script).c_str(), text->c_str());
  return 0;
}
