#!/usr/bin/env bash
# The Windows executable under Wine: the bytes quorvel.exe writes: the usage
# block, the report line, CR LF line ends.
# See wine.sh for what the Wine tests share.
# Usage: wine_output_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE VERSION
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

version=$1
# The usage block, byte for byte.
direct
check
usage_block "$version" | crlf >"$work/usage"
cmp -s "$work/usage" "$work/out" || fail "usage block: stdout was: $(visible "$work/out")"
[ "$(cat "$work/status")" = 255 ] || fail "usage block: status $(cat "$work/status"), wanted 255"
no_stderr "usage block"

# The report line: the time is the clock's, the rest is fixed.
crlf_end=$'\r\n'
for window in "08:00 17:00" "22:00 06:00" "12:00 12:00"; do
    check
    read -r -a bounds <<<"$window"
    direct "${bounds[@]}"
    pattern="^Now\(([01][0-9]|2[0-3]):[0-5][0-9]\) is (not )?between Start-Time\(${bounds[0]}\) and End-Time\(${bounds[1]}\)\.${crlf_end}\$"
    # The sentinel keeps the final line end, which $(...) would strip.
    text=$(
        cat "$work/out"
        echo .
    )
    [[ ${text%.} =~ $pattern ]] || fail "report '$window': stdout was: $(visible "$work/out")"
    no_stderr "report '$window'"
done

finish "output"
