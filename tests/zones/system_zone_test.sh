#!/usr/bin/env bash
# Runs tests of a build tree again on a machine whose own zone is not UTC:
# in a user and mount namespace where /etc/localtime is each ZONE in turn
# (see with_system_zone in lib.sh), with TZ and TZDIR unset. Every test
# must pass on a machine in any zone, and most machines that run them are
# in UTC, where a test that reads the machine's zone by mistake cannot show
# it; a zone east of UTC and one west of it with a fractional offset show
# different mistakes.
#
# Usage: system_zone_test.sh ZONES BUILD_DIR CTEST SELECTION...
# ZONES is one word, zone names separated by spaces ("Europe/Berlin
# America/St_Johns"). Each SELECTION is one run of CTEST over BUILD_DIR
# under each zone, its arguments in one word separated by spaces
# ("-L ^whole$ -E ^system_zone$").
set -u
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/../lib.sh"

read -r -a zones <<<"$1"
build=$2
ctest=$3
shift 3

for zone in "${zones[@]}"; do
    [ -e "/usr/share/zoneinfo/$zone" ] || skip "no zone $zone in /usr/share/zoneinfo (Debian package: tzdata)"
done
need "Debian package: util-linux" unshare
can_change_system_zone || skip "no user and mount namespace here (unshare): cannot set the system zone"
unset TZ TZDIR

# The tree's Testing folder holds the logs of the ctest that runs this
# test: the inner ctest writes its own in a folder mounted over it.
mkdir -p "$build/Testing" "$work/testing"

for zone in "${zones[@]}"; do
    zone_file=/usr/share/zoneinfo/$zone
    # In the namespace the zone is the system's: `date` shows the zone's
    # offset there, which is not UTC's, and UTC's elsewhere.
    check
    shown=$(with_system_zone "$zone_file" '' date +%z)
    { [ "$shown" = "$(TZ=$zone date +%z)" ] && [ "$shown" != "$(TZ=UTC0 date +%z)" ]; } ||
        fail "in the namespace, date shows the offset $shown, not that of $zone"
    for selection; do
        check
        # shellcheck disable=SC2086 # the selection is split into its arguments
        # shellcheck disable=SC2016 # expanded by sh, in the namespace
        with_system_zone "$zone_file" '' sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' \
            testing "$work/testing" "$build/Testing" \
            "$ctest" --test-dir "$build" --output-on-failure $selection ||
            fail "with the system zone $zone: ctest $selection"
    done
done

finish "the tests under the system zones ${zones[*]}"
