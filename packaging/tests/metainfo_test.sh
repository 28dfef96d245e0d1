#!/usr/bin/env bash
# metainfo_test.sh SOURCE_DIR VERSION: the metainfo is valid, and the
# project's version is the newest release in both the Debian changelog and
# the metainfo, on the same day: a version bump must add both entries.
set -euo pipefail
src=$1/packaging
version=$2
fail() { echo "metainfo_test: $*"; exit 1; }

# Its id is no reverse domain name: the project has no domain to take one
# from. Every other finding, down to warnings, fails.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$src/quolbrin.metainfo.xml" \
  || fail "appstreamcli validate found the problems above"

changelog_version=$(dpkg-parsechangelog -l "$src/changelog" -S Version)
changelog_day=$(date -u -d "$(dpkg-parsechangelog -l "$src/changelog" -S Date)" +%F)
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, the project is $version"

newest=$(grep -o '<release [^>]*>' "$src/quolbrin.metainfo.xml" | head -n 1)
[[ $newest =~ version=\"([^\"]+)\" ]] || fail "no release in the metainfo"
[ "${BASH_REMATCH[1]}" = "$version" ] || fail "the metainfo's newest release is ${BASH_REMATCH[1]}, the project is $version"
[[ $newest =~ date=\"([^\"]+)\" ]] || fail "the metainfo's newest release has no date"
[ "${BASH_REMATCH[1]}" = "$changelog_day" ] \
  || fail "release $version is dated ${BASH_REMATCH[1]} in the metainfo and $changelog_day in the changelog"
