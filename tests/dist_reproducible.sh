#!/usr/bin/env bash
# Builds the release artifacts twice from fresh clones of the last commit, in
# two folders of different names, under different umasks and time zones, one
# after the other, and fails when the two dist/ folders differ in any byte.
# Shows what differs with diffoscope when it is installed.
# Usage: tests/dist_reproducible.sh [KEEP_DIR]
# With KEEP_DIR, the first build's dist/ is copied there for further checks.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build FOLDER UMASK ZONE: a fresh clone of HEAD in FOLDER, and its dist/.
build() {
    git clone -q --no-hardlinks "$root" "$work/$1"
    (cd "$work/$1" && umask "$2" && TZ=$3 bash tools/dist.sh >"$work/$1.log" 2>&1) || {
        cat "$work/$1.log"
        echo "FAIL: tools/dist.sh in $1"
        exit 1
    }
}
build first 022 UTC
build "second build, elsewhere" 077 Pacific/Kiritimati

if diff -r "$work/first/dist" "$work/second build, elsewhere/dist"; then
    echo "dist/ is reproducible: $(ls "$work/first/dist" | tr '\n' ' ')"
else
    echo "FAIL: the two dist/ folders differ"
    command -v diffoscope >/dev/null 2>&1 &&
        diffoscope "$work/first/dist" "$work/second build, elsewhere/dist" | head -200
    exit 1
fi
if [ $# -ge 1 ]; then
    mkdir -p "$1"
    cp "$work/first/dist/"* "$1/"
fi
