#!/usr/bin/env bash
# uninstall_test.sh SOURCE_DIR BUILD_DIR: make install and make uninstall
# as a user runs them, in temporary folders, with a list of their own so
# that the checkout's stays as it is. Uninstall leaves the tree as it was
# before the install, where the install wrote, DESTDIR included: the
# folders it made go, a folder or file it did not write stays.
set -euo pipefail
src=$1
build=$2
fail() { echo "uninstall_test: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=$work/installed-files.txt
make_() { make --no-print-directory -s -C "$src" INSTALL_BUILD="$build" INSTALLED_FILES="$list" "$@" >"$work/make.log" 2>&1 \
  || { cat "$work/make.log"; fail "make $* failed"; }; }
# Every folder and file below the work folder, with its mode and contents.
tree() { (cd "$work" && find root -printf '%y %m %p\n' -type f -exec sha256sum {} + | LC_ALL=C sort); }

# Another program's files already there, in folders that both share.
prefix=$work/root/usr
mkdir -p "$prefix/share/applications" "$prefix/share/doc"
echo '[Desktop Entry]' >"$prefix/share/applications/other.desktop"
before=$(tree)

# Installed twice over: the second install makes no folder, yet those the
# first made are still the program's to remove.
make_ install PREFIX="$prefix"
make_ install PREFIX="$prefix"
[ -x "$prefix/bin/quolbrin" ] || fail "make install put no bin/quolbrin into $prefix"
make_ uninstall
[ ! -e "$list" ] || fail "make uninstall kept its list"
diff <(echo "$before") <(tree) >"$work/tree.diff" || { cat "$work/tree.diff"; fail "uninstall left the prefix otherwise than it was (< before, > after)"; }

# Staged after an install into the prefix itself: uninstall removes the
# staged files, not those the prefix holds, which look the same.
make_ install PREFIX="$prefix"
installed=$(tree)
make_ install DESTDIR="$work/root/stage" PREFIX="$prefix"
[ -x "$work/root/stage$prefix/bin/quolbrin" ] || fail "make install DESTDIR=... put nothing under DESTDIR"
make_ uninstall
diff <(echo "$installed") <(tree) >"$work/tree.diff" || { cat "$work/tree.diff"; fail "uninstall of the staged tree touched other files (< before, > after)"; }

# A file replaced since the install is no longer the install's, and neither
# is its folder: both stay, and uninstall says so.
make_ install DESTDIR="$work/root/stage" PREFIX="$prefix"
desktop=$work/root/stage$prefix/share/applications/quolbrin.desktop
echo '[Desktop Entry]' >"$desktop"
make_ uninstall
grep -q "left '$desktop'" "$work/make.log" || { cat "$work/make.log"; fail "uninstall does not say that it left the replaced file"; }
stage=$work/root/stage
[ "$(find "$stage" -not -type d)" = "$desktop" ] || fail "uninstall left under DESTDIR: $(find "$stage" -not -type d)"
while IFS= read -r dir; do
  [[ $desktop == "$dir"/* ]] || fail "uninstall left '$dir', which holds nothing that stays"
done < <(find "$stage" -type d)
echo "uninstall_test: three installs, each undone exactly"
