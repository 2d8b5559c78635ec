#!/usr/bin/env bash
# Runs tests of a build tree again with the clock of every process moved
# to each of MOMENT...: ctest, the test scripts, `date` and the executable
# alike. A test that compares with glibc at the present moment must hold at
# any moment, and the moments are those where a value that glibc reads by
# accident shows: the last hours of a year, the first hours of the next
# (in UTC and in zones west of it), a leap day, and the day the 32-bit
# clock overflows, past the last change of posixrules.
#
# libfaketime is preloaded into every process with a relative offset
# (FAKETIME=+SECONDS), which no zone can change, computed from the real
# clock just before each run. Each run has a mount namespace of its own
# with an empty /dev/shm, where the objects that libfaketime leaves behind
# in the shells it is preloaded into go with the namespace.
#
# A test that cannot run with the clock moved (one that runs the executable
# under `env -i`, which drops the preloaded library, or as another user)
# says so and exits 77: it is listed as not run, never counted as passed.
#
# Usage: moved_clock_test.sh BUILD_DIR CTEST SELECTION MOMENT...
# SELECTION is ctest's arguments in one word separated by spaces; each
# MOMENT is a UTC date and time `date -d` reads ("2027-01-01 00:30").
set -u
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/lib.sh"

build=$1
ctest=$2
selection=$3
shift 3

need "Debian packages: util-linux, coreutils" unshare date
# The offsets are reckoned from the real clock: one moved already, in any
# of libfaketime's forms, would move them again.
if clock_moved; then
    echo "the clock is moved already (FAKETIME=${FAKETIME-unset}, LD_PRELOAD=$LD_PRELOAD):" \
        "this test moves it itself, from the real clock"
    exit 77
fi
need_faketime
# A private /dev/shm needs a mount namespace: as root, one alone (the test
# cases that run as another user then can); else in a user namespace of
# its own, where root is the only user.
private_mounts=(unshare --mount)
[ "$(id -u)" = 0 ] || private_mounts=(unshare --user --map-root-user --mount)
"${private_mounts[@]}" sh -c 'mount -t tmpfs shm /dev/shm' 2>/dev/null ||
    skip "no mount namespace here (unshare): /dev/shm cannot be made private"
unset FAKETIME FAKETIME_FMT TZ TZDIR

# The inner ctest writes its logs in a folder mounted over the tree's
# Testing folder, which holds those of the ctest that runs this test.
mkdir -p "$build/Testing"

# moved MOMENT COMMAND...: COMMAND with every process's clock at MOMENT,
# running on from there, in a mount namespace with an empty /dev/shm and
# the tree's Testing folder its own.
moved() {
    local target offset
    target=$(date -u -d "$1" +%s) || return 125
    shift
    offset=$((target - $(date +%s)))
    # A moment in the past is an offset back: -SECONDS, never +-SECONDS.
    ((offset < 0)) || offset=+$offset
    mkdir -p "$work/testing"
    # shellcheck disable=SC2016 # expanded by sh, in the namespace
    "${private_mounts[@]}" sh -c '
        mount -t tmpfs shm /dev/shm && mount --bind "$1" "$2" || exit 125
        shift 2
        exec "$@"' moved "$work/testing" "$build/Testing" \
        env FAKETIME="$offset" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$faketime_library" "$@"
}

not_run=()
for moment; do
    echo "--- at $moment UTC"
    # The clock the tests see is the moment, to the minute.
    check
    shown=$(moved "$moment" date -u '+%Y-%m-%d %H:%M')
    [ "$shown" = "$(date -u -d "$moment" '+%Y-%m-%d %H:%M')" ] ||
        fail "at $moment: the moved clock shows $shown"
    check
    rm -rf "$work/testing"
    # shellcheck disable=SC2086 # the selection is split into its arguments
    moved "$moment" "$ctest" --test-dir "$build" --output-on-failure $selection >"$work/run" 2>&1
    status=$?
    cat "$work/run"
    [ "$status" = 0 ] || fail "at $moment: ctest $selection failed"
    grep -q ' Test *#[0-9]*: .* Passed ' "$work/run" || fail "at $moment: no test passed"
    # Skipped: the test says why in its output, which the log holds.
    while read -r name; do
        not_run+=("$name at $moment")
        echo "not run with the clock moved: $name"
        sed -n "/^[0-9]*\/[0-9]* Test: $name\$/,/^<end of output>/p" "$work/testing/Temporary/LastTest.log" |
            grep -v -e '^<end of output>' -e '^------' | tail -n 2
    done < <(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*Skipped.*/\1/p' "$work/run")
done

if ((${#not_run[@]})); then
    echo "not run, not counted as passed: ${not_run[*]}"
fi
finish "the tests with the clock moved to $# moments"
