#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The text as one readable line: printable ASCII and whole UTF-8 characters
// stay as they are; any other byte, such as a newline, a control character
// of either range, a direction override or a byte of broken UTF-8, becomes
// \xNN.
std::string Printable(std::string_view text);

// The most of an offending token that a message quotes.
inline constexpr std::size_t kQuotedBytes = 80;

// The token in single quotes for a message, as Printable shows it: at most
// its first kQuotedBytes bytes (never half a UTF-8 character), then "…"
// when there was more, so that a huge key name or argument gives a line
// that still fits on a screen.
std::string Quoted(std::string_view token);

// The length in bytes of the printable non-ASCII UTF-8 character that starts
// `text`, as Printable keeps it; 0 when there is none.
std::size_t PrintableUtf8Length(std::string_view text);
