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
expected='NAME|SYNOPSIS|DESCRIPTION|OPTIONS|KEYS|STUDY|EXIT STATUS|FILES|EXAMPLES|SEE ALSO'
[ "$headings" = "$expected" ] || fail "sections $headings, expected $expected"

grep -qE '^ +quolbrin study ' <<<"$(awk '/^SYNOPSIS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on' <<<"$text")" ||
  fail "the synopsis has no usage of quolbrin study"

# check_items SECTION HELP...: every option that the help lists is an item of
# the page's SECTION; prints how many there are.
check_items() {
  local section=$1 items listed option missing=()
  shift
  items=$(awk -v s="$section" '$0 == s { on = 1; next } /^[A-Z]/ { on = 0 } on' <<<"$text")
  listed=$("$@" | grep -oE '^ +(-[[:alnum:]], )?--[[:alnum:]][[:alnum:]-]*' | grep -oE -- '--[[:alnum:]-]+' || true)
  grep -qx -- --help <<<"$listed" || fail "found no options in $* --help: $("$@")"
  for option in $listed; do
    grep -qE -- "^ +(-[[:alnum:]], )?$option( |,|=|$)" <<<"$items" || missing+=("$option")
  done
  [ ${#missing[@]} -eq 0 ] || fail "options in $* that are no items of the page's $section: ${missing[*]}"
  wc -l <<<"$listed"
}
main=$(check_items OPTIONS "$program" --help)
study=$(check_items STUDY "$program" study --help)
echo "man_page_test: $main options and $study of the study, all on the page"
