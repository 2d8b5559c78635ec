#!/usr/bin/env bash
# Runs every row of the examples tables in docs/time-zones.md: the TZ value,
# with TZDIR set to a folder of the row's own holding the file the row names
# (or unset), at the row's moment. The executable must show the row's
# Quorvel column, and the system's `date` (glibc) its glibc column, so that
# neither what the page says of Quorvel nor what it says of glibc can stop
# being true unseen.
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

# make_zone NAME FOLDER: writes the file a row names into FOLDER; the page
# describes each in words, this is what the words mean.
make_zone() {
    local name=$1 folder=$2 berlin=$zoneinfo/Europe/Berlin
    case $name in
    Universal) cp "$zoneinfo/Asia/Tokyo" "$folder/Universal" ;;
    Summer)
        printf 'Zone Summer 2:00 1:00 XDT 2300\n 1:00 - XST\n' >"$folder/summer.zi"
        zic -d "$folder" "$folder/summer.zi"
        ;;
    Cut) head -c -"$(($(tail -n 1 "$berlin" | wc -c) + 1))" "$berlin" >"$folder/Cut" ;;
    Open) head -c -1 "$berlin" >"$folder/Open" ;;
    Tail) { cat "$berlin" && printf '\0'; } >"$folder/Tail" ;;
    Big) { cat "$zoneinfo/Asia/Tokyo" && head -c 65536 /dev/zero; } | head -c 65536 >"$folder/Big" ;;
    *) return 1 ;;
    esac
}

# run_row TZ HOLDS UTC QUORVEL GLIBC: one row of the table.
run_row() {
    local tz=$1 holds=$2 utc=$3 want=$4 glibc=$5 epoch folder name settings got
    epoch=$(date -ud "$utc" +%s) || {
        fail "unreadable moment: $utc"
        return
    }
    settings=("TZ=$tz")
    if [ "$holds" != none ]; then
        folder=$(mktemp -d "$work/tzdir.XXXX")
        settings+=("TZDIR=$folder")
        name=$(sed -n 's/^`\([^`]*\)`:.*/\1/p' <<<"$holds")
        if [ -n "$name" ] && ! make_zone "$name" "$folder"; then
            fail "a row names a file this test cannot make: $holds"
            return
        fi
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
    got=$(env "${settings[@]}" date -d "@$epoch" +%H:%M)
    [ "$got" = "$glibc" ] || fail "TZ='$tz' ($holds) at $utc: date shows '$got', the page says $glibc"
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
