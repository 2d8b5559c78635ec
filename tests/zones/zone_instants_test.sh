#!/usr/bin/env bash
# The zone cases built from the present (zone_made's zones, the values of
# tz_values.txt built from the present month, and the dated rule strings),
# at instants around the turns of a common and a leap year, and faults of
# earlier versions at the instants where they showed, with the clock of the
# executable and of `date` faked (libfaketime: a dynamically linked
# executable only). See zone_whole.sh.
# Usage: zone_instants_test.sh EXE
set -u
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

# at_instant DATE: from here on, `date` and the executable (through the
# shims of instants_cases) see the clock stopped at DATE, in UTC; so does
# the construction of the cases, through now.
at_instant() {
    now=$(date -u -d "$1" +%s)
    export FAKETIME=$now FAKETIME_FMT=%s FAKETIME_DONT_FAKE_MONOTONIC=1
    echo "at $1 UTC:"
    # Both see it: else each case would compare the real clock with itself.
    check
    [ "$(date -u '+%Y-%m-%d %H:%M:%S')" = "$(date -u -d "@$now" '+%Y-%m-%d %H:%M:%S')" ] ||
        fail "the clock of date is not faked: $(date -u)"
    as_utc TZ=UTC0
}

# The cases built from the present, at instants around the turns of a
# common and a leap year and away from them: they hold at every instant of
# the year.
year_edge_cases() {
    local instant
    for instant in '2026-07-01 12:00:00' '2026-12-29 12:00:00' '2026-12-31 21:30:00' \
        '2026-12-31 23:59:59' '2027-01-01 00:00:00' '2027-01-01 02:30:00' '2027-01-03 12:00:00' \
        '2027-01-31 12:00:00' '2027-12-01 12:00:00' '2027-12-02 12:00:00' '2028-02-29 12:00:00' \
        '2028-12-31 23:30:00' '2029-01-01 00:30:00'; do
        at_instant "$instant"
        make_zones
        listed_cases made
        listed_cases odd '{month'
        dated_rule_cases
        summary "zones and rule strings built from the present"
    done
}

# Faults of earlier versions, at the instants where they showed, with the
# answer the case is known to have there, and `date`'s where tz_values.txt
# says glibc reads the value right at every instant.
reproduction_cases() {
    # The latest change lies two years back (2000-01-07, from the rules of
    # 1999): daylight saving, 08:00.
    at_instant '2001-01-02 12:00:00'
    as_zone YYY4 'TZ=XXX5YYY,J365/167,J365/100'
    # Daylight saving that lasts a year or more is in force all year.
    local instant rule
    for instant in '2026-07-01 12:00:00' '2027-02-01 12:00:00'; do
        at_instant "$instant"
        for rule in XST5XDT,0/0,J365/25 XST5XDT,0/0,J365/26 XST5XDT,0/0,J365/48; do
            as_zone XDT4 "TZ=$rule"
        done
        as_zone EDT4 TZ=EST5EDT,0,365/75
    done
    # A change time at face value: 1:99 is 02:39.
    at_instant '2026-03-08 07:38:59'
    as_date 'TZ=EST5EDT,M3.2.0/1:99,M11.1.0'
    as_zone EST5 'TZ=EST5EDT,M3.2.0/1:99,M11.1.0'
    at_instant '2026-03-08 07:39:00'
    as_date 'TZ=EST5EDT,M3.2.0/1:99,M11.1.0'
    as_zone EDT4 'TZ=EST5EDT,M3.2.0/1:99,M11.1.0'
    # A lone comma: no rules, so the US rules, on either side of their
    # changes of 2026 (02:00 local time), with and without a zone folder
    # that holds posixrules.
    local row zone
    for row in '2026-03-08 06:59:59 XXX5' '2026-03-08 07:00:00 YYY4' \
        '2026-07-01 12:00:00 YYY4' '2026-11-01 05:59:59 YYY4' '2026-11-01 06:00:00 XXX5'; do
        zone=${row##* }
        at_instant "${row% *}"
        as_zone "$zone" 'TZ=XXX5YYY,'
        as_zone "$zone" 'TZ=XXX5YYY,' "TZDIR=$work/empty"
    done
    summary "reproductions at their instants"
}

instants_cases() {
    ((${#runner[@]} == 0)) || skip "the clock cannot be faked for an executable run by ${runner[*]}"
    # Its own clock is stopped at each instant, through this shell's
    # environment, which the libfaketime of a clock moved for every process
    # (this shell's too) would read back: not run then, nor counted.
    if clock_moved; then
        echo "the clock is moved for every process (FAKETIME=${FAKETIME-unset}): the instants cannot be set"
        exit 77
    fi
    need_faketime
    local shims=$work/shims
    mkdir -p "$shims"
    faked_executable "$shims/date" "$(command -v date)"
    faked_executable "$shims/quorvel" "$exe"
    exe=$shims/quorvel
    PATH=$shims:$PATH
    year_edge_cases
    reproduction_cases
    unset FAKETIME FAKETIME_FMT FAKETIME_DONT_FAKE_MONOTONIC
}

plant_decoys
instants_cases
finish_listed "$(basename "$exe") instants"
