#pragma once
#include <string_view>

// The program's texts, as the Shift-JIS bytes it writes.

// "           『Quolbrin　Ver.1.00』" (33 columns)
inline constexpr std::string_view kTitleLine = "           \x81\x77Quolbrin\x81\x40Ver.1.00\x81\x78";
// "         Quolbrin Project  ･　2026" (34 columns)
inline constexpr std::string_view kCreditLine =
    "         Quolbrin Project  \xA5\x81\x40"
    "2026";
// "▲  　めくるめく増殖、分裂と結合の世界  　▲" (44 columns)
inline constexpr std::string_view kSubtitleLine =
    "\x81\xA3  \x81\x40\x82\xDF\x82\xAD\x82\xE9\x82\xDF\x82\xAD\x91\x9D\x90\x42\x81\x41\x95"
    "\xAA\x97\xF4\x82\xC6\x8C\x8B\x8D\x87\x82\xCC\x90\xA2\x8A\x45  \x81\x40\x81\xA3";
// "HIT ANY KEY" (11 columns)
inline constexpr std::string_view kHitAnyKey = "HIT ANY KEY";
// "終了？" (6 columns)
inline constexpr std::string_view kQuitPrompt = "\x8F\x49\x97\xB9\x81\x48";
// "      " (6 columns)
inline constexpr std::string_view kQuitEraser = "      ";
