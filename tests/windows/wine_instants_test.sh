#!/usr/bin/env bash
# The shared reading of TZ and its conversion, built for Windows (the zone
# probe, tests/zone_probe) and run under Wine, against the same probe built
# natively: the same zone found, the same changes from the built-in table's
# year to 2037, and every field of the local time alike a second before,
# at and after each of them. The instants are arguments: no clock is read.
# See wine.sh for what the Wine tests share.
# Usage: wine_instants_test.sh ARCH WINE WINESERVER DIR PROBE_EXE NATIVE_PROBE
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

native=$1
if [ -z "$native" ] || [ ! -x "$native" ]; then
    skip "no native zone probe to compare with ('$native'): build the dev preset first," \
        "or set QUORVEL_NATIVE_PROBE"
fi
# Wine reads the Unix environment in the locale's character set.
export LC_ALL=C.UTF-8
unset TZDIR

# probe LABEL NAME TZ TZDIR ARGS...: both probes, the native one with TZ
# and TZDIR, the Windows one with TZ and a TZDIR of its own (Windows' form
# of the same folder, or unset where the native one has an empty folder:
# both then read the built-in table); their outputs, without CR, in
# $work/NAME.native and $work/NAME.windows, which must be equal.
probe() {
    local label=$1 name=$2 tz=$3 tzdir=$4 windows_tzdir=
    shift 4
    check
    [ "$tzdir" = "$empty" ] || windows_tzdir=$(windows_path "$tzdir")
    TZ=$tz TZDIR=$tzdir "$native" "$@" >"$work/$name.native" 2>&1
    echo "status $?" >>"$work/$name.native"
    # The probe always writes to stdout: an empty one is Wine's rare
    # failure to start a program, even where it wrote to stderr.
    local attempt
    for attempt in 1 2 3; do
        if [ -n "$windows_tzdir" ]; then
            TZ=$tz TZDIR=$windows_tzdir direct "$@"
        else
            TZ=$tz direct "$@"
        fi
        [ -s "$work/out" ] && break
        echo "attempt $attempt of $label: nothing on stdout; stderr: $(cat "$work/err")"
    done
    tr -d '\r' <"$work/out" >"$work/$name.windows"
    echo "status $(cat "$work/status")" >>"$work/$name.windows"
    cmp -s "$work/$name.native" "$work/$name.windows" ||
        fail "$label, $1: the Windows probe differs from the native one:" \
            "$(diff "$work/$name.native" "$work/$name.windows" | grep '^[<>]' | sort -k1,1 -s |
                awk '$1 != last { n = 0; last = $1 } n++ < 4')" "; stderr: $(cat "$work/err")"
}

empty=$work/empty
mkdir "$empty"

# From the first day of the table's year (a day before, for zones east of
# UTC) to the end of 2037.
probe "the built-in table" table "" "$empty" table
release=$(head -1 "$work/table.native")
[[ $release =~ ^[0-9]{4}[a-z]$ ]] || fail "the table's release: '$release'"
year=${release:0:4}
from=$(($(date -u -d "$year-01-01" +%s) - 86400))
to=$(date -u -d "2038-01-01" +%s)
# Each year's first and middle instants, for zones without changes.
yearly=()
for ((y = year; y <= 2037; y++)); do
    yearly+=("$(date -u -d "$y-01-01" +%s)" "$(date -u -d "$y-07-01 12:34:56" +%s)")
done

make_test_zones "$work"

# compare_zone LABEL TZ TZDIR: the changes, then every field around them,
# at the yearly instants and at either end. Counts the changes found.
changes_found=0
compare_zone() {
    local label=$1 tz=$2 tzdir=$3 count
    probe "$label" fields "$tz" "$tzdir" changes "$from" "$to" "${yearly[@]}"
    count=$(sed -n 's/^\([0-9]*\) changes$/\1/p' "$work/fields.native")
    changes_found=$((changes_found + ${count:-0}))
}

no_zone=0
for value in "${read_tz_values[@]}"; do
    compare_zone "TZ=$value" "$value" "$empty"
    grep -q 'no zone' "$work/fields.native" && fail "TZ=$value: no zone"
done
for value in "${tzdir_read_values[@]}"; do
    compare_zone "TZ=$value with TZDIR" "$value" "$test_zones"
    grep -q 'no zone' "$work/fields.native" && fail "TZ=$value with TZDIR: no zone"
done
# Values that name no zone: both say so.
for value in "${set_aside_tz_values[@]}"; do
    compare_zone "TZ=$value" "$value" "$empty"
    grep -q 'no zone' "$work/fields.native" && no_zone=$((no_zone + 1))
done
for value in "${tzdir_set_aside_values[@]}"; do
    compare_zone "TZ=$value with TZDIR" "$value" "$test_zones"
    grep -q 'no zone' "$work/fields.native" && no_zone=$((no_zone + 1))
done
# Set but empty, TZ leaves the choice to Windows, as unset does: no zone
# for the shared reading, where Linux reads the zone named Universal.
check
TZ= direct at 0
[ "$(tr -d '\r' <"$work/out")" = "no zone" ] && [ "$(cat "$work/status")" = 3 ] ||
    fail "TZ set but empty: the Windows probe wrote $(visible "$work/out")," \
        "status $(cat "$work/status")"
[ "$no_zone" -eq $((${#set_aside_tz_values[@]} + ${#tzdir_set_aside_values[@]})) ] ||
    fail "only $no_zone of the values that name no zone were found to name none"
# Not vacuous: most zones of the sample change twice a year.
echo "$changes_found changes compared from $year to 2037"
[ "$changes_found" -ge 200 ] || fail "only $changes_found changes found"

finish "instants"
