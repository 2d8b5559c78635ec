#!/usr/bin/env bash
# Builds the release artifacts twice, from two fresh clones of the last
# commit (copies of the sources outside a git checkout) in folders of
# different names, under different umasks and time zones, one after the
# other, and fails when the two dist/ folders differ in any byte. Shows what
# differs with diffoscope when it is installed.
# Usage: tests/packaging/dist_reproducible.sh [KEEP_DIR]
# With KEEP_DIR, the first build's dist/ is copied there for further checks.
set -u
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

# Both builds take their time from the same place: the last commit's, or any.
commit=
if [ -e "$repo/.git" ] && commit=$(git -C "$repo" rev-parse --verify HEAD 2>/dev/null); then
    SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct "$commit")
    [ -z "$(git -C "$repo" status --porcelain)" ] ||
        echo "warning: uncommitted changes are left out: the artifacts are those of $commit"
else
    SOURCE_DATE_EPOCH=1796990400
fi
export SOURCE_DATE_EPOCH

# sources FOLDER: the commit, cloned into FOLDER, as a release is made; or
# the sources as they are, outside a git checkout.
sources() {
    if [ -n "$commit" ]; then
        git clone -q --no-hardlinks "$repo" "$1" && git -C "$1" checkout -q --detach "$commit"
    else
        copy_sources "$1"
    fi
}

# build FOLDER UMASK ZONE: the sources in FOLDER, and their dist/.
build() {
    sources "$work/$1" || {
        echo "FAIL: no sources in $1"
        exit 1
    }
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
