#!/usr/bin/env bash
# Checks a release executable for what makes it shippable as one file: fully
# static (no program interpreter, no dynamic section), stripped, no build id,
# and no path of the machine that built it.
# Usage: static_executable_test.sh EXE SOURCE_DIR BINARY_DIR
set -u

exe=$1
source_dir=$2
binary_dir=$3
. "$(dirname "$0")/../lib.sh"

need "Debian package: binutils" readelf

headers=$(readelf -W -l "$exe")
sections=$(readelf -W -S "$exe")

check
grep -q 'INTERP' <<<"$headers" && fail "has a program interpreter: $(grep -A1 INTERP <<<"$headers")"
check
grep -q 'DYNAMIC' <<<"$headers" && fail "has a dynamic section"
check
grep -Eq '\.symtab|\.debug_' <<<"$sections" && fail "not stripped: $(grep -E '\.symtab|\.debug_' <<<"$sections")"
check
grep -q 'build-id' <<<"$sections" && fail "carries a build id"
# The folders differ from one build to the next; nothing of them may be
# inside, or two builds of one commit differ.
for dir in "$source_dir" "$binary_dir"; do
    check
    grep -qaF "$dir" "$exe" && fail "contains the path $dir"
done

finish "$(basename "$exe")"
