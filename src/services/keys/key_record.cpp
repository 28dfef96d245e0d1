#include "services/keys/key_record.h"

namespace {

void AppendTwoDigits(std::string& text, int n) {
  text += static_cast<char>('0' + n / 10 % 10);
  text += static_cast<char>('0' + n % 10);
}

// The record's keys, and its power-off as one more key, in the order typed.
template <typename Each>
void ForEachKey(const KeyRecord& record, Each each) {
  for (std::size_t i = 0; i < record.count; ++i) each(record.keys[i]);
  if (record.poweredOffAt) each(ScriptKey{ScriptKey::Kind::PowerOff, {}, *record.poweredOffAt});
}

}  // namespace

std::string ClockText(const TimeOfDay& clock) {
  std::string text;
  AppendTwoDigits(text, clock.hour);
  text += ':';
  AppendTwoDigits(text, clock.minute);
  text += ':';
  AppendTwoDigits(text, clock.second);
  text += '.';
  AppendTwoDigits(text, clock.hundredths);
  return text;
}

std::string KeyScriptText(const KeyRecord& record) {
  std::string text;
  std::uint64_t at = 0;
  ForEachKey(record, [&](const ScriptKey& key) {
    if (!text.empty()) text += ',';
    if (key.at != at) {
      at = key.at;
      text += '@' + std::to_string(at) + ',';
    }
    text += KeyToken(key);
  });
  return text;
}

std::string KeyFileText(const KeyRecord& record) {
  std::string text = "# Quolbrin keys: quolbrin --keys-file FILE replays the run\n";
  if (record.clock) {
    const std::string clock = ClockText(*record.clock);
    text += "# the clock: --clock " + clock + "\nclock " + clock + "\n";
  } else {
    text += "# the clock: the program never read it\n";
  }
  if (!record.sixteenColour) text += "eight-colour\n";
  // A line holds at most this many keys, the rest of its count going on in
  // the lines after it (a count carries over a line end), so that no line
  // comes near the longest that --keys-file reads.
  constexpr std::size_t kKeysPerLine = 1000;
  bool lineOpen = false;
  std::size_t onLine = 0;
  std::uint64_t at = 0;
  ForEachKey(record, [&](const ScriptKey& key) {
    if (!lineOpen || key.at != at || onLine == kKeysPerLine) {
      if (lineOpen) text += '\n';
      if (!lineOpen || key.at != at) {
        at = key.at;
        if (at != 0) text += '@' + std::to_string(at) + ',';
      }
      lineOpen = true;
      onLine = 0;
    } else {
      text += ',';
    }
    text += KeyToken(key);
    ++onLine;
  });
  if (lineOpen) text += '\n';
  return text;
}
