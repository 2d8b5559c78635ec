#!/usr/bin/env bash
# The source release as a packager gets it: tools/source-tarball.sh, run as
# the documents run it, makes quorvel-VERSION.tar.gz of the last commit, the
# same bytes under another umask, time zone and output folder; it unpacks to
# one folder without build/ or dist/; and there, without a network, the
# packager's commands
#   cmake -S . -B b && cmake --build b && ctest --test-dir b -L unit
# build it and pass. The network is taken away in a user namespace of its
# own; where none can be made, the build runs with the network, and says so
# (the strict setting, QUORVEL_STRICT=1, must have the namespace).
# Usage: source_tarball_test.sh VERSION
set -u

version=$1
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

need "Debian packages: git, cmake, tar, gzip" git cmake ctest tar gzip
[ -e "$repo/.git" ] || skip "not a git checkout: the source release is made from a commit"

name=quorvel-$version
check
out=$("$repo/tools/source-tarball.sh" "$work/one" 2>&1) || fail "tools/source-tarball.sh: $out"
[ "$out" = "$work/one/$name.tar.gz" ] && [ "$(ls -A "$work/one")" = "$name.tar.gz" ] ||
    fail "tools/source-tarball.sh wrote $(ls -A "$work/one"), said: $out"
check
(umask 077 && cd / && TZ=Pacific/Kiritimati bash "$repo/tools/source-tarball.sh" "$work/two/deeper folder") \
    >/dev/null 2>&1 || fail "tools/source-tarball.sh under umask 077"
cmp -s "$work/one/$name.tar.gz" "$work/two/deeper folder/$name.tar.gz" ||
    fail "two runs give different bytes"

tarball=$work/one/$name.tar.gz
[ -f "$tarball" ] || {
    finish "source tarball"
    exit 1
}
check
listing=$(tar -tzf "$tarball")
[ "$(cut -d/ -f1 <<<"$listing" | sort -u)" = "$name" ] ||
    fail "not one folder $name: $(cut -d/ -f1 <<<"$listing" | sort -u | tr '\n' ' ')"
check
grep -Eq "^$name/(build|dist)(/|$)" <<<"$listing" && fail "build/ or dist/ in the tarball"
check
files=$(grep -v '/$' <<<"$listing" | sed "s|^$name/||" | LC_ALL=C sort)
[ "$files" = "$(git -C "$repo" ls-tree -r --name-only HEAD | LC_ALL=C sort)" ] ||
    fail "the tarball's files are not those of the last commit"
check
owners=$(tar -tvzf "$tarball" --numeric-owner | awk '{ print $2 }' | sort -u)
[ "$owners" = 0/0 ] || fail "owners: $owners"

mkdir "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
offline=()
if unshare --user --map-root-user --net true 2>/dev/null; then
    offline=(unshare --user --map-root-user --net)
else
    echo "no network namespace here: the build runs with the network"
    strict && fail "the strict setting must build the source tarball without a network"
fi
check
# The packager's own environment: nothing of the build tree that runs
# this test reaches the build.
(cd "$work/unpacked/$name" && env -u MAKEFLAGS -u CMAKE_BUILD_PARALLEL_LEVEL CMAKE_BUILD_PARALLEL_LEVEL=2 \
    "${offline[@]}" sh -c 'cmake -S . -B b && cmake --build b && ctest --test-dir b -L unit') \
    >"$work/build.log" 2>&1 || fail "the packager's build failed: $(tail -n 30 "$work/build.log")"
check
ran=$(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$work/build.log")
[ "${ran:-0}" -ge 5 ] || fail "ctest -L unit ran ${ran:-no} tests: $(tail -n 5 "$work/build.log")"

finish "source tarball $name.tar.gz, ${ran:-0} unit tests offline"
