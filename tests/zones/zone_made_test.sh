#!/usr/bin/env bash
# The zone reading of a quorvel executable against `date`, on zones compiled
# with zic for the test around the present moment: transitions seconds
# away, a first transition still to come, offsets with seconds, daylight
# saving across the year's end, leap seconds inserted and dropped, slim and
# fat files, and a file without transitions: the values of part made in
# tz_values.txt. See zone_whole.sh.
# Usage: zone_made_test.sh EXE [RUNNER...]
set -u
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

plant_decoys
make_zones
listed_cases made
summary "zones made for the test"
finish_listed "$(basename "$exe") made"
