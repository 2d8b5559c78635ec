#!/usr/bin/env bash
# Builds the release artifacts twice, from two copies of the sources in
# folders of different names, under different umasks and time zones, one
# after the other, and fails when the two dist/ folders differ in any byte.
# Shows what differs with diffoscope when it is installed.
# Usage: tests/packaging/dist_reproducible.sh [KEEP_DIR]
# With KEEP_DIR, the first build's dist/ is copied there for further checks.
set -u
. "$(dirname "$0")/../lib.sh"

# Both builds take their time from the same place; the copies are no git
# checkouts, so it is fixed here: the last commit's, or any.
SOURCE_DATE_EPOCH=$(git -C "$(dirname "$0")" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=1796990400
export SOURCE_DATE_EPOCH

# build FOLDER UMASK ZONE: a copy of the sources in FOLDER, and its dist/.
build() {
    copy_sources "$work/$1"
    (cd "$work/$1" && umask "$2" && TZ=$3 bash tools/dist.sh >"$work/$1.log" 2>&1) || {
        cat "$work/$1.log"
        echo "FAIL: tools/dist.sh in $1"
        exit 1
    }
}
first="first"
second="second build, elsewhere/in a deeper folder"
build "$first" 022 UTC
build "$second" 077 Pacific/Kiritimati

if diff -r "$work/$first/dist" "$work/$second/dist"; then
    echo "dist/ is reproducible: $(ls "$work/$first/dist" | tr '\n' ' ')"
else
    echo "FAIL: the two dist/ folders differ"
    command -v diffoscope >/dev/null 2>&1 && diffoscope "$work/$first/dist" "$work/$second/dist" | head -200
    exit 1
fi
if [ $# -ge 1 ]; then
    mkdir -p "$1"
    cp "$work/$first/dist/"* "$1/"
fi
