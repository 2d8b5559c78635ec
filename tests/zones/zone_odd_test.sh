#!/usr/bin/env bash
# The zone reading of a quorvel executable against `date` (or against the
# documented answer), for odd TZ and TZDIR values: names of the database
# that look like rule strings, relative paths, folders, TZDIR of every
# kind, the empty TZ, rule strings valid and not, rule strings built from
# the present, and values far too long: the values of part odd in
# tz_values.txt. See zone_whole.sh.
# Usage: zone_odd_test.sh EXE [RUNNER...]
set -u
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

plant_decoys
listed_cases odd
dated_rule_cases
summary "odd TZ values"
finish_listed "$(basename "$exe") odd"
