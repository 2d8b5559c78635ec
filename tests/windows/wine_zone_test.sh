#!/usr/bin/env bash
# The Windows executable under Wine, as cmd.exe runs it with a TZ of its
# own: the zone TZ names, read as the Linux executable reads it; Windows'
# own zone where TZ is unset or names none.
# See wine.sh for what the Wine tests share.
# Usage: wine_zone_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE NATIVE_QUORVEL
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

native=$1
if [ -z "$native" ] || [ ! -x "$native" ]; then
    skip "no native quorvel to compare with ('$native'): build the dev preset first," \
        "or set QUORVEL_NATIVE_EXECUTABLE"
fi

# Windows' zone is Tokyo throughout (wine.sh): cmd.exe sets the TZ that
# quorvel.exe sees apart from it. The Linux executable reads table names
# with an empty TZDIR, so that both read the built-in table, whatever
# release of the zone database this machine has (the table itself is held
# to the database by the zone_table tests); a folder of zones is given to
# both alike.
export TZ=$windows_zone
unset TZDIR
empty=$work/empty
mkdir "$empty"

make_test_zones "$work"

# compare_run LABEL WANT_TZ WANT_TZDIR: quorvel.exe, run from cmd.exe with
# cmd_setup, shows what the Linux executable shows with TZ=WANT_TZ and
# TZDIR=WANT_TZDIR, read before or after it (the minute may turn between).
compare_run() {
    local label=$1 want_tz=$2 want_tzdir=$3
    check
    TZ=$want_tz TZDIR=$want_tzdir native_answer before 00:00 00:00
    windows 00:00 00:00
    TZ=$want_tz TZDIR=$want_tzdir native_answer after 00:00 00:00
    matches_native "$(cat "$work/status")" "$work/out" ||
        fail "$label: quorvel.exe showed $(visible "$work/out") (status $(cat "$work/status"))," \
            "the Linux executable with TZ=$want_tz $(cat "$work/native_out_after")"
    no_stderr "$label"
}

# tells_apart_from_windows VALUE TZDIR: the Linux executable's minute for
# VALUE is not Tokyo's, read at once after it: else the comparison could
# not tell a TZ read from one set aside.
tells_apart_from_windows() {
    check
    local value tokyo
    value=$(TZ=$1 TZDIR=$2 "$native" 00:00 00:00)
    tokyo=$(TZ=$windows_zone TZDIR=$empty "$native" 00:00 00:00)
    [ "$value" != "$tokyo" ] || fail "TZ=$1 reads as Windows' zone: $value"
}

for value in "${read_tz_values[@]}"; do
    cmd_setup=$(cmd_set TZ "$value")
    compare_run "TZ=$value" "$value" "$empty"
    tells_apart_from_windows "$value" "$empty"
done
# The folder of make_test_zones, given to both alike.
cmd_tzdir=$(cmd_set TZDIR "$(windows_path "$test_zones")")
for value in "${tzdir_read_values[@]}"; do
    cmd_setup=$cmd_tzdir$(cmd_set TZ "$value")
    compare_run "TZ=$value with TZDIR" "$value" "$test_zones"
    tells_apart_from_windows "$value" "$test_zones"
done

# Windows' own zone: TZ unset, or naming no zone (set aside), in the
# folder's damaged file or sub-folder too.
for value in "" "${set_aside_tz_values[@]}"; do
    cmd_setup=$(cmd_set TZ "$value")
    compare_run "TZ='$value' (Windows' zone)" "$windows_zone" "$empty"
done
for value in "${tzdir_set_aside_values[@]}"; do
    cmd_setup=$cmd_tzdir$(cmd_set TZ "$value")
    compare_run "TZ=$value with TZDIR (Windows' zone)" "$windows_zone" "$empty"
done

finish "zone"
