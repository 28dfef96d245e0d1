/*
 * Turns a DOM key name and its Ctrl, Alt and Meta state into one PageKey, through tests whose
 * order matters. Ctrl commands come first, then the table of named keys, and last the characters,
 * which go through SoleCodePoint and TypedKeys. Whatever no test accepts comes out as a default
 * PageKey, of kind Ignored. Nothing is kept between calls.
 */
#include "host/page/web_keys.h"

#include <cstdint>
#include <vector>

#include "services/keys/typed_text.h"

namespace {

struct Named {
  std::string_view name;
  PageKey key;
};

// Names match exactly, case included. Modifier also covers keys such as Insert and Dead: without
// its row such a key would be Ignored, and WebMachine::keyDown lets an Ignored key end a hold.
constexpr Named kNamed[] = {
    {"ArrowUp", {PageKey::Kind::Type, kKeyUp}},
    {"ArrowDown", {PageKey::Kind::Type, kKeyDown}},
    {"ArrowLeft", {PageKey::Kind::Type, kKeyLeft}},
    {"ArrowRight", {PageKey::Kind::Type, kKeyRight}},
    {"Escape", {PageKey::Kind::Type, kKeyEsc}},
    {"Enter", {PageKey::Kind::Type, kKeyEnter}},
    {"Backspace", {PageKey::Kind::Type, KeyString::Char(8)}},
    {"Tab", {PageKey::Kind::Type, KeyString::Char(9)}},
    // Ctrl+Break arrives as "Cancel".
    {"Pause", {PageKey::Kind::Break, {}}},
    {"Cancel", {PageKey::Kind::Break, {}}},
    {"PageUp", {PageKey::Kind::Faster, {}}},
    {"PageDown", {PageKey::Kind::Slower, {}}},
    {"F11", {PageKey::Kind::Fullscreen, {}}},
    // F2, which browsers leave to the page; F12 as in the window, where the
    // browser does not keep it for its developer tools.
    {"F2", {PageKey::Kind::Screenshot, {}}},
    {"F12", {PageKey::Kind::Screenshot, {}}},
    {"F9", {PageKey::Kind::Record, {}}},
    {"Shift", {PageKey::Kind::Modifier, {}}},
    {"Control", {PageKey::Kind::Modifier, {}}},
    {"Alt", {PageKey::Kind::Modifier, {}}},
    {"AltGraph", {PageKey::Kind::Modifier, {}}},
    {"Meta", {PageKey::Kind::Modifier, {}}},
    {"CapsLock", {PageKey::Kind::Modifier, {}}},
    {"NumLock", {PageKey::Kind::Modifier, {}}},
    {"ScrollLock", {PageKey::Kind::Modifier, {}}},
    {"Insert", {PageKey::Kind::Modifier, {}}},
    {"KanaMode", {PageKey::Kind::Modifier, {}}},
    {"Hiragana", {PageKey::Kind::Modifier, {}}},
    {"Katakana", {PageKey::Kind::Modifier, {}}},
    {"HiraganaKatakana", {PageKey::Kind::Modifier, {}}},
    {"Eisu", {PageKey::Kind::Modifier, {}}},
    {"Dead", {PageKey::Kind::Modifier, {}}},
    {"Process", {PageKey::Kind::Modifier, {}}},
    {"Unidentified", {PageKey::Kind::Modifier, {}}},
};

// The one code point of `text`, or -1 when it holds anything else.
std::int32_t SoleCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::int32_t c = 0;
  if (b0 < 0x80) {
    length = 1;
    c = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    c = b0 & 0x07;
  } else {
    return -1;
  }
  // Refuses key names such as "F5", whose first byte announces one byte, and keeps the reads below
  // inside the text.
  if (text.size() != length) return -1;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return -1;
    // Each continuation byte adds six bits: "ｱ" is EF BD B1, so c goes 0xF, 0x3FD, 0xFF71.
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

}  // namespace

PageKey MapDomKey(std::string_view key, DomModifiers modifiers) {
  const bool command = modifiers.ctrl && !modifiers.alt;
  // Shift or CapsLock makes the letter a capital, so both count. This has to precede the refusal
  // of Ctrl combinations below.
  if (command && (key == "c" || key == "C")) return {PageKey::Kind::Break, {}};
  if (command && (key == "s" || key == "S")) return {PageKey::Kind::Pause, {}};
  for (const Named& named : kNamed)
    if (named.name == key) return named.key;
  // Placed after the table, so Ctrl with an arrow still types the arrow, while Alt+F stays with
  // the browser.
  if (command || modifiers.meta || (modifiers.alt && !modifiers.ctrl)) return {};
  const std::int32_t c = SoleCodePoint(key);
  if (c < 0) return {};
  const std::vector<KeyString> typed = TypedKeys(key);
  // A PageKey holds a single key, so a character that makes none or several is ignored.
  if (typed.size() != 1) return {};
  return {PageKey::Kind::Type, typed[0]};
}
