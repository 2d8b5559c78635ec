#!/usr/bin/env bash
# The Windows executable under Wine: the same answers as the native Linux
# build, for the same arguments at the same moment.
# See wine.sh for what the Wine tests share.
# Usage: wine_parity_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE NATIVE_QUORVEL
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

compare_with_native "$1"
# Each row runs natively before and after its Windows run, and the Windows
# answer must equal one of the two: the minute may turn in between.
rows=(
    # Rejected arguments.
    "" "08:00" "08:00 25:00" "25:00 08:00" "24:00 08:00" "8:60 09:00" "abc def"
    "08:00 17" "-1:00 08:00" "4294967304:00 17:00" "DOWN:3 08:00 17:00" "DOW:1 08:00"
    # Day qualifiers that do not pair up or are out of range.
    "DOW:1 08:00 D:5 17:00" "08:00 DOW:5 17:00" "DOW:7 08:00 17:00"
    "DOW:1 08:00 DOW:7 17:00" "D:0 08:00 17:00" "D:32 08:00 17:00" "MD:13/1 08:00 17:00"
    # Empty windows, and what is ignored around a bound.
    "12:00 12:00" "0:00 00:00" "23:59 23:59 extra" "08:30pm 8:30" "+8:00 08:00"
    # Windows whose verdict follows the clock.
    "08:00 17:00" "22:00 06:00"
    # Windows that follow the date: each weekday and each month alone, so
    # that a date field off by one on one build changes a verdict.
    "DOW:0 00:00 DOW:1 00:00" "DOW:1 00:00 DOW:2 00:00" "DOW:2 00:00 DOW:3 00:00"
    "DOW:3 00:00 DOW:4 00:00" "DOW:4 00:00 DOW:5 00:00" "DOW:5 00:00 DOW:6 00:00"
    "DOW:6 00:00 DOW:0 00:00"
    "D:1 00:00 D:11 00:00" "D:11 00:00 D:21 00:00" "D:21 00:00 D:1 00:00"
)
for month in 1 2 3 4 5 6 7 8 9 10 11 12; do
    rows+=("MD:$month/1 00:00 MD:$((month % 12 + 1))/1 00:00")
done
for args in "${rows[@]}"; do
    check
    read -r -a argv <<<"$args"
    "$native" "${argv[@]}" >"$work/before" 2>/dev/null
    echo $? >"$work/before_status"
    windows "${argv[@]}"
    "$native" "${argv[@]}" >"$work/after" 2>/dev/null
    echo $? >"$work/after_status"
    windows_status=$(cat "$work/status")
    matched=false
    for run in before after; do
        native_status=$(cat "$work/${run}_status")
        # POSIX keeps the low eight bits of -1.
        [ "$native_status" = 255 ] && native_status=-1
        if [ "$native_status" = "$windows_status" ] && crlf <"$work/$run" | cmp -s - "$work/out"; then
            matched=true
        fi
    done
    $matched || fail "'$args': Windows status $windows_status, stdout: $(visible "$work/out")" \
        "; native status $(cat "$work/after_status"), stdout: $(visible "$work/after")"
    no_stderr "'$args'"
done

finish "parity"
