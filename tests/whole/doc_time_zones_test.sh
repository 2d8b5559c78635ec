#!/usr/bin/env bash
# Runs every row of the examples tables in docs/time-zones.md: the TZ value,
# with TZDIR set to a folder of the row's own holding the file the row names
# (or unset), at the row's moment. The executable must show the row's
# Quorvel column, and the system's `date` (glibc) its glibc column, so that
# neither what the page says of Quorvel nor what it says of glibc can stop
# being true unseen. Each row's value is one of tests/zones/tz_values.txt,
# which the oracle test holds at every instant from 1970 to 2100: the
# line's answer must show the Quorvel column too, and a value glibc reads
# as Quorvel does must show the same in both columns.
# Usage: doc_time_zones_test.sh path/to/quorvel
set -u

quorvel=$1
page=$(cd "$(dirname "$0")/../.." && pwd -P)/docs/time-zones.md
. "$(dirname "$0")/../lib.sh"

need_faketime
need "Debian packages: coreutils, libc-bin, tzdata" date zic
PATH=$PATH:/usr/sbin:/sbin
zoneinfo=/usr/share/zoneinfo
[ -e "$zoneinfo/Asia/Tokyo" ] || skip "no zone database in $zoneinfo (Debian package: tzdata)"
unset TZ TZDIR
export LC_ALL=C
now=$(date +%s)
# shellcheck source=tests/zones/tz_values.sh
. "$(dirname "$0")/../zones/tz_values.sh"
# The folders the rows name: with-NAME holds the file NAME, which the page
# describes in words; empty holds nothing.
make_fixtures folders

# The listed values by their settings, joined by a byte no value holds
# (after one more, for the value that sets neither): their answers and
# marks.
declare -A listed_answers=() listed_marks=()
key_of() {
    local IFS=$'\x1f'
    key="=$*"
}
index_listed() {
    local answer=$1 marks=$2
    shift 2
    key_of "$@"
    listed_answers[$key]=$answer
    listed_marks[$key]=$marks
}
for part in odd made bad; do each_listed "$part" index_listed; done

# hhmm SETTING... -- EPOCH: what `date` shows at EPOCH with the settings.
shown_by_date() {
    local epoch=$1
    shift
    env "$@" date -d "@$epoch" +%H:%M
}

# listed_check TZ HOLDS UTC EPOCH QUORVEL GLIBC SETTING...: the row against
# its line of tz_values.txt.
listed_check() {
    local tz=$1 holds=$2 utc=$3 epoch=$4 want=$5 glibc=$6 key answer marks year got
    shift 6
    key_of "$@"
    check
    if [ -z "${listed_marks[$key]+listed}" ]; then
        fail "TZ='$tz' ($holds) is not a value of tests/zones/tz_values.txt, where the oracle test would hold it"
        return
    fi
    answer=${listed_answers[$key]}
    marks=${listed_marks[$key]}
    year=$(since_year "$marks")
    # Before 1970, or before its answer holds, the line says nothing.
    ((epoch >= $(date -u -d "$year-01-01" +%s))) || return 0
    if [ -n "$answer" ]; then
        check
        got=$(shown_by_date "$epoch" -u TZDIR "TZ=$answer")
        [ "$got" = "$want" ] ||
            fail "TZ='$tz' ($holds) at $utc: its answer in tz_values.txt shows '$got', the page $want"
    fi
    if [[ $marks != *,differs,* && $marks != *,model,* ]]; then
        check
        [ "$want" = "$glibc" ] ||
            fail "TZ='$tz' ($holds) at $utc: the page shows glibc apart, tz_values.txt reads it alike"
    fi
}

# run_row TZ HOLDS UTC QUORVEL GLIBC: one row of the table.
run_row() {
    local tz=$1 holds=$2 utc=$3 want=$4 glibc=$5 epoch name settings got
    epoch=$(date -ud "$utc" +%s) || {
        fail "unreadable moment: $utc"
        return
    }
    settings=("TZ=$tz")
    name=$(sed -n 's/^`\([^`]*\)`:.*/\1/p' <<<"$holds")
    if [ "$holds" = nothing ]; then
        settings+=("TZDIR=$work/empty")
    elif [ -n "$name" ] && [ -e "$work/with-$name/$name" ]; then
        settings+=("TZDIR=$work/with-$name")
    elif [ "$holds" != none ]; then
        fail "a row names a file this test cannot make: $holds"
        return
    fi
    check
    # A moment before 1970 reaches libfaketime as a local date, read in the
    # row's zone.
    # libfaketime goes to the executable alone: preloaded into `env`,
    # which runs another program, it would leave its objects in /dev/shm.
    got=$(export "${settings[@]}" && fake_clock "$epoch" "$quorvel" 00:00 00:00 |
        sed -n 's/^Now(\([0-9][0-9]:[0-9][0-9]\)).*/\1/p')
    [ "$got" = "$want" ] || fail "TZ='$tz' ($holds) at $utc: quorvel shows '$got', the page says $want"
    check
    got=$(shown_by_date "$epoch" "${settings[@]}")
    [ "$got" = "$glibc" ] || fail "TZ='$tz' ($holds) at $utc: date shows '$got', the page says $glibc"
    listed_check "$tz" "$holds" "$utc" "$epoch" "$want" "$glibc" "${settings[@]}"
}

# The tables: every row of five cells whose third is a moment, in the
# examples and in the section on machines without a zone database.
rows=0
while IFS='|' read -r _ tz holds utc want glibc _; do
    tz=$(sed 's/^ *`\(.*\)`.*$/\1/' <<<"$tz")
    holds=$(sed 's/^ *//; s/ *$//' <<<"$holds")
    utc=$(sed 's/^ *//; s/ *$//' <<<"$utc")
    rows=$((rows + 1))
    run_row "$tz" "$holds" "$utc" "${want// /}" "${glibc// /}"
done < <(grep -E '^\| `.*\| [0-9]{4}-[0-9]{2}-[0-9]{2} ' "$page")

check
# Every kind of row the page describes is there: a table that lost its
# rows to a changed heading or layout must not pass on nothing.
[ "$rows" -ge 20 ] || fail "only $rows rows read from the table in $page"
finish "time zone examples ($rows rows)"
