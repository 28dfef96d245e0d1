#!/usr/bin/env bash
# installed_test.sh prefix|deb BUILD_DIR VERSION HARDENED: installs
# Quolbrin as a user would, into a temporary prefix with cmake --install or
# as the .deb unpacked by dpkg-deb -x, and runs what was installed. The
# installed program must draw exactly what the built one does. HARDENED
# (1 or 0) tells whether the build has Debian's hardening flags, which the
# installed program must then show.
set -euo pipefail
mode=$1
build=$2
version=$3
hardened=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "installed_test ($mode): $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Width and height from a PNG's header, or nothing if it is not a PNG.
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}

case $mode in
  prefix)
    root=$work/prefix
    cmake --install "$build" --prefix "$root" >/dev/null
    bindir=bin
    ;;
  deb)
    arch=$(dpkg --print-architecture)
    cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
      || { cat "$work/cpack.log"; fail "cpack failed"; }
    deb=$work/package/quolbrin_${version}_$arch.deb
    [ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/package")"
    field() { dpkg-deb -f "$deb" "$1"; }
    for pair in "Package=quolbrin" "Version=$version" "Architecture=$arch" "Section=games"; do
      [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || fail "${pair%%=*} is '$(field "${pair%%=*}")', not '${pair#*=}'"
    done
    [[ $(field Maintainer) =~ ^Quolbrin\ developers\ \<[^@\>]+@[^\>]+\>$ ]] \
      || fail "Maintainer '$(field Maintainer)' is not 'Quolbrin developers <address>'"
    [[ $(field Description) == *$'\n '* ]] || fail "no long description: $(field Description)"
    # Computed from the binary: the libraries it links, with their versions.
    for library in libc6 libstdc++6 libpng16-16 libsdl2-2.0-0 libcairo2 libpango-1.0-0 libpangocairo-1.0-0; do
      [[ ", $(field Depends)" == *", $library ("* ]] || fail "Depends '$(field Depends)' lacks $library (>= …)"
    done
    # The figures' font, which no library link brings.
    [[ ", $(field Depends)," == *", fonts-dejavu-core,"* ]] || fail "Depends '$(field Depends)' lacks fonts-dejavu-core"
    outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -vE '^\./(usr/.*)?$' || true)
    [ -z "$outside" ] || fail "files outside /usr: $outside"

    # No errors, no warnings, and in a hardened build no hardening tag
    # (those are only information): every one fails, so that it is seen.
    lintian --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1 || true
    sed '/running with root privileges/d' "$work/lintian.log"
    tags='^[EW]: '
    if [ "$hardened" = 1 ]; then tags+='|^[IP]: quolbrin: hardening-'; fi
    unexpected=$(grep -E "$tags" "$work/lintian.log" || true)
    [ -z "$unexpected" ] || fail "lintian: $unexpected"
    # The copyright file is Debian's machine-readable one, with the licence.
    grep -qx 'License: Expat' <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/quolbrin/copyright) \
      || fail "the package's copyright file gives no Expat licence"

    root=$work/unpacked/usr
    dpkg-deb -x "$deb" "$work/unpacked"
    bindir=games
    ;;
  *) fail "mode is prefix or deb, not '$mode'" ;;
esac

# Exactly these files: a new one is added here on purpose, a lost one fails.
expected="$bindir/quolbrin
share/applications/quolbrin.desktop
share/doc/quolbrin/README.md
share/doc/quolbrin/changelog.gz
share/doc/quolbrin/copyright
share/doc/quolbrin/docs/board.png
share/doc/quolbrin/docs/growing.gif
share/doc/quolbrin/docs/study-clocks.png
share/doc/quolbrin/docs/study-curves.png
share/doc/quolbrin/docs/page-phone.png
share/doc/quolbrin/docs/study.png
share/doc/quolbrin/docs/timelapse.gif
share/doc/quolbrin/docs/title.png
share/icons/hicolor/128x128/apps/quolbrin.png
share/icons/hicolor/256x256/apps/quolbrin.png
share/icons/hicolor/48x48/apps/quolbrin.png
$(if [ "$mode" = deb ]; then echo share/lintian/overrides/quolbrin; fi)
share/man/man6/quolbrin.6.gz
share/metainfo/quolbrin.metainfo.xml"
files=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
diff <(LC_ALL=C sort <<<"$(grep -v '^$' <<<"$expected")") <(printf '%s\n' "$files") >"$work/files.diff" \
  || { cat "$work/files.diff"; fail "installed files differ from the list (< expected, > installed)"; }

program=$root/$bindir/quolbrin
[ -x "$program" ] || fail "$program is not executable"
# Control flow protection is not among the flags that Debian 12's
# dpkg-buildflags gives.
if [ "$hardened" = 1 ]; then
  hardening-check --nocfprotection "$program" >"$work/hardening.log" || { cat "$work/hardening.log"; fail "hardening-check"; }
fi
for size in 48 128 256; do
  got=$(png_size "$root/share/icons/hicolor/${size}x$size/apps/quolbrin.png")
  [ "$got" = "${size}x$size" ] || fail "the ${size}x$size icon is '${got:-not a PNG}'"
done

# The menu entry starts the installed program by name and finds its icon.
desktop=$root/share/applications/quolbrin.desktop
"$here/silent" desktop-file-validate "$desktop" || fail "desktop-file-validate"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/$bindir/$exec_name" ] || fail "the menu entry runs '$exec_name', not installed in $bindir"
[ -f "$root/share/icons/hicolor/48x48/apps/$icon_name.png" ] || fail "the menu entry's icon '$icon_name' is not installed"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$root/share/metainfo/quolbrin.metainfo.xml" \
  || fail "the metainfo does not launch $(basename "$desktop")"
man -M "$root/share/man" -w 6 quolbrin >/dev/null || fail "man finds no quolbrin(6) under $root/share/man"

# The README's pictures and links to files are beside it: none is broken.
doc=$root/share/doc/quolbrin
links=$(grep -oE '\]\([^)#[:space:]][^)[:space:]]*\)' "$doc/README.md" | sed 's/^](//; s/)$//' | grep -vE '^[a-z]+:' || true)
[ -n "$links" ] || fail "found no pictures in the installed README"
for link in $links; do
  [ -f "$doc/$link" ] || fail "the installed README links to $link, which is not installed beside it"
done

[ "$("$program" --version)" = "quolbrin $version" ] || fail "--version says '$("$program" --version)'"
run=(--headless --clock 12:34:56.78 --keys '0,@5000,right' --polls 20000)
"$program" "${run[@]}" --screenshot "$work/installed.png" || fail "the installed program's run failed"
"$build/quolbrin" "${run[@]}" --screenshot "$work/built.png"
[ "$(png_size "$work/installed.png")" = 640x400 ] || fail "the screenshot is no 640x400 PNG"
cmp -s "$work/installed.png" "$work/built.png" || fail "the installed program draws another screen than the built one"
echo "installed_test ($mode): $(wc -l <<<"$files") files, the program runs"
