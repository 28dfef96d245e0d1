#include "services/keys/typed_text.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The length of the UTF-8 sequence that starts with `lead`; 1 for a stray
// byte, which is then skipped on its own.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// glibc knows Microsoft's CP932; emscripten's C library only plain
// Shift-JIS, and for a character that it lacks it reports an irreversible
// conversion instead of failing.
iconv_t OpenShiftJis() {
  const iconv_t cp932 = iconv_open("CP932", "UTF-8");
  return cp932 != kNoConverter ? cp932 : iconv_open("SHIFT_JIS", "UTF-8");
}

}  // namespace

std::vector<KeyString> TypedKeys(std::string_view utf8) {
  std::vector<KeyString> keys;
  iconv_t toShiftJis = kNoConverter;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    char in[4];
    std::memcpy(in, utf8.data() + i, n);
    i += n;
    if (n == 1) {
      const auto c = static_cast<unsigned char>(in[0]);
      if (c >= ' ' && c < 0x7F) keys.push_back(KeyString::Char(c));
      continue;
    }
    if (toShiftJis == kNoConverter) toShiftJis = OpenShiftJis();
    if (toShiftJis == kNoConverter) break;
    char out[4];
    char* from = in;
    char* to = out;
    std::size_t fromLeft = n, toLeft = sizeof out;
    iconv(toShiftJis, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toShiftJis, &from, &fromLeft, &to, &toLeft) != 0) continue;
    const std::size_t bytes = sizeof out - toLeft;
    const auto b0 = static_cast<std::uint8_t>(out[0]), b1 = static_cast<std::uint8_t>(out[1]);
    if (bytes == 1 && b0 >= 0xA1 && b0 <= 0xDF) keys.push_back(KeyString::Char(b0));
    if (bytes == 2) keys.push_back(KeyString{2, {b0, b1}});
  }
  if (toShiftJis != kNoConverter) iconv_close(toShiftJis);
  return keys;
}
