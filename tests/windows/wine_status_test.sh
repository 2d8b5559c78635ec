#!/usr/bin/env bash
# The Windows executable under Wine: the exit status as cmd.exe's
# %ERRORLEVEL% shows it, for every kind of answer.
# See wine.sh for what the Wine tests share.
# Usage: wine_status_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

# Rejected arguments: -1 arrives as -1, not as 255 or 4294967295.
for args in "" "08:00" "08:00 25:00" "24:00 08:00" "DOW:1 08:00"; do
    check
    read -r -a argv <<<"$args"
    windows "${argv[@]}"
    [ "$(cat "$work/status")" = -1 ] ||
        fail "rejected '$args': %ERRORLEVEL% $(cat "$work/status"), wanted -1"
    no_stderr "rejected '$args'"
done
# A window that never matches, whatever the clock says.
for args in "12:00 12:00" "0:00 00:00"; do
    check
    read -r -a argv <<<"$args"
    windows "${argv[@]}"
    [ "$(cat "$work/status")" = 0 ] ||
        fail "empty window '$args': %ERRORLEVEL% $(cat "$work/status"), wanted 0"
    grep -q ' is not between ' "$work/out" || fail "empty window '$args': stdout was: $(cat "$work/out")"
done
# Two windows that split the day, so that both verdicts come up: the
# status agrees with the report's verdict word.
for args in "00:00 12:00" "12:00 00:00"; do
    check
    read -r -a argv <<<"$args"
    windows "${argv[@]}"
    if grep -q ' is between ' "$work/out"; then
        wanted=1
    elif grep -q ' is not between ' "$work/out"; then
        wanted=0
    else
        fail "window '$args': no verdict in stdout: $(cat "$work/out")"
        continue
    fi
    [ "$(cat "$work/status")" = "$wanted" ] ||
        fail "window '$args': %ERRORLEVEL% $(cat "$work/status") for: $(cat "$work/out")"
done

finish "status"
