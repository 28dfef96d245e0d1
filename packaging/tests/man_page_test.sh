#!/usr/bin/env bash
# man_page_test.sh QUOLBRIN PAGE: the manual page has no warnings from man,
# its sections in order, and every option that --help lists is an item of
# its OPTIONS section.
set -euo pipefail
program=$1
page=$2
fail() { echo "man_page_test: $*"; exit 1; }

warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings says: $warnings"

# Wide enough that no item's tag wraps; ASCII hyphens to match the help's.
text=$(MANWIDTH=200 man -E ascii -l "$page")
[[ $(head -n 1 <<<"$text") == "QUOLBRIN(6)"* ]] || fail "not the page of quolbrin in section 6: $(head -n 1 <<<"$text")"

headings=$(grep -E '^[A-Z][A-Z ]+$' <<<"$text" | paste -sd '|')
# STUDY: the study subcommand's section joins this list, after KEYS, when it lands.
expected='NAME|SYNOPSIS|DESCRIPTION|OPTIONS|KEYS|EXIT STATUS|FILES|EXAMPLES|SEE ALSO'
[ "$headings" = "$expected" ] || fail "sections $headings, expected $expected"

options=$(awk '/^OPTIONS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on' <<<"$text")
listed=$("$program" --help | grep -oE '^ +(-[[:alnum:]], )?--[[:alnum:]][[:alnum:]-]*' | grep -oE -- '--[[:alnum:]-]+' || true)
grep -qx -- --help <<<"$listed" || fail "found no options in --help: $("$program" --help)"
missing=()
for option in $listed; do
  grep -qE -- "^ +(-[[:alnum:]], )?$option( |,|=|$)" <<<"$options" || missing+=("$option")
done
[ ${#missing[@]} -eq 0 ] || fail "options in --help that are no items of the page's OPTIONS: ${missing[*]}"
echo "man_page_test: $(wc -l <<<"$listed") options, all on the page"
