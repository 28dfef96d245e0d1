#!/usr/bin/env bash
# man_page_test.sh QUOLBRIN PAGE README: the manual page has no warnings
# from man, its sections in order, every option that --help lists is an
# item of its OPTIONS section, and it agrees with the README on the keys
# and the exit statuses.
set -euo pipefail
program=$1
page=$2
readme=$3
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

# help2man takes a hyphen at the end of a line for a word broken there and
# joins the halves: "comma-" and "separated" became "commaseparated".
broken=$({ "$program" --help; "$program" study --help; } | grep -E '[[:alpha:]]-$' || true)
[ -z "$broken" ] || fail "help lines that end in a hyphen, which help2man joins to the next word: $broken"

section() { awk -v s="$1" '$0 == s { on = 1; next } /^[A-Z]/ { on = 0 } on' <<<"$text"; }
# Every key of the README's table is in KEYS, and no key but the title's
# "0" in DESCRIPTION, which the help's paragraph on keys once filled.
keys=$(sed -n '/^## Keys/,/^## /p' "$readme" | grep '^| ' | tail -n +3 | cut -d'|' -f2 \
  | sed 's/([^)]*)//g; s/`//g' | tr '/,' '\n\n' | sed 's/^ *//; s/ *$//' | grep -v '^$' | sort -u)
[ "$(wc -l <<<"$keys")" -ge 10 ] || fail "found too few keys in the README's table: $keys"
missing=()
repeated=()
while IFS= read -r key; do
  grep -qF -- "$key" <<<"$(section KEYS)" || missing+=("$key")
  if [ ${#key} -gt 1 ] && [ "$key" != "any other key" ] && grep -qwF -- "$key" <<<"$(section DESCRIPTION)"; then
    repeated+=("$key")
  fi
done <<<"$keys"
[ ${#missing[@]} -eq 0 ] || fail "keys of the README that the page's KEYS lacks: ${missing[*]}"
[ ${#repeated[@]} -eq 0 ] || fail "keys that DESCRIPTION repeats from KEYS: ${repeated[*]}"

# Every exit status that the README gives is an item of EXIT STATUS.
statuses=$(grep -oE '(exit|exit status is|exits with status|status is then) [0-9]+' "$readme" | grep -oE '[0-9]+$' | sort -un)
grep -qx 130 <<<"$statuses" || fail "found no exit status 130 in the README: $statuses"
for status in $statuses; do
  grep -qE "^ +$status( |$)" <<<"$(section 'EXIT STATUS')" || fail "exit status $status of the README is no item of EXIT STATUS"
done
echo "man_page_test: $main options and $study of the study, all on the page"
