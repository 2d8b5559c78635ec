#!/usr/bin/env bash
# The quick start's executable is the one we ship: builds PRESET (the
# release preset of this machine's architecture) the way tools/dist.sh
# does, in a folder of its own, and compares the bytes with EXE.
# Usage: shipped_executable_test.sh EXE PRESET
set -u

exe=$1
preset=$2
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

need "Debian package: cmake" cmake

check
if ! (cd "$repo" && cmake --preset "$preset" -B "$work/build" -DBUILD_TESTING=OFF &&
    cmake --build "$work/build" --parallel 2) >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    fail "the $preset preset does not build"
fi
shipped=$work/build/src/quorvel
check
if [ -f "$shipped" ]; then
    cmp "$exe" "$shipped" || fail "$exe differs from the $preset preset's executable"
else
    fail "the $preset preset made no src/quorvel"
fi

finish "$(basename "$exe") against $preset"
