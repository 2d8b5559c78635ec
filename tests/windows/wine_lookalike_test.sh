#!/usr/bin/env bash
# The Windows executable under Wine: characters that look like digits,
# colons or letters, as a Windows user's typing would give them.
# See wine.sh for what the Wine tests share.
# Usage: wine_lookalike_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE NATIVE_QUORVEL
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

# Characters that look like the ASCII the core reads, given as UTF-8:
# Wine turns the Unix arguments from UTF-8 into the UTF-16 command line,
# as a Windows user's typing or script would give it. The Windows build
# must answer as the Linux build does for the same characters, not as
# for the ASCII that a best-fit code page conversion would make of them.
# Each row: R when Linux rejects the arguments, A when it accepts them
# (so the comparison cannot pass with both sides rejecting everything),
# then the arguments.
compare_with_native "$1"
# Wine reads the Unix arguments in the locale's character set.
export LC_ALL=C.UTF-8
rows=(
    # Fullwidth digits (U+FF10..), colon (U+FF1A), letters, solidus.
    "R ０８：００ １７：００" "R ０８:００ １７:００" "R 08：00 17：00" "R ８:00 17:00"
    "R 08:00 １７:00" "R ＤＯＷ:6 08:00 17:00" "R DOW:６ 08:00 17:00" "R ｄｏｗ:1 08:00 17:00"
    "R MD:１２/24 00:00 MD:1/2 00:00" "R MD:12／24 00:00 MD:1/2 00:00"
    # Ratio sign (U+2236), ideographic space (U+3000), fullwidth plus
    # (U+FF0B), minus sign (U+2212).
    "R 08∶00 17∶00" "R 　08:00 17:00" "R 08:00 　17:00" "R ＋8:00 17:00" "R −1:00 08:00"
    "R 08:00 −17:00" "R DOW:−1 08:00 17:00"
    # After the minutes, or past the end, anything is ignored, lookalikes
    # too: accepted on both.
    "A 08:00 17:00　" "A 08:0０ 17:00" "A 08:00 17:00 ０８：００" "A DOW:1 08:00 DOW:5 17:00∶"
    # Bytes that are not UTF-8: Wine makes U+FFFD of them, which the
    # executable passes on as UTF-8; Linux passes the byte. Both reject
    # it in front and ignore it after the minutes.
    "R "$'\xff'"08:00 17:00" "A 08:00"$'\xff'" 17:00"
    # The ASCII they imitate, accepted on both.
    "A 08:00 17:00" "A 22:00 06:00" "A +8:00 17:00" "A DOW:6 08:00 17:00"
    "A MD:12/24 00:00 MD:1/2 00:00" "A 12:00 12:00"
)
# Arguments as long as a command line allows (32,767 units in all): a
# conversion that cut them short would turn them into others. Leading
# zeros before a time are read as Linux reads them; a run of fullwidth
# zeros in front is rejected, behind the minutes ignored.
zeros=$(printf '0%.0s' $(seq 31990))
fullwidth=$(printf '０%.0s' $(seq 10000))
rows+=("A ${zeros}8:00 17:00" "A 08:00 ${zeros}17:00" "R ${fullwidth}8:00 17:00"
    "A 08:00 17:00${fullwidth}")
accepted=0
rejected=0
for row in "${rows[@]}"; do
    check
    read -r want args <<<"$row"
    read -r -a argv <<<"$args"
    label=${args:0:60}
    native_answer before "${argv[@]}"
    direct "${argv[@]}"
    native_answer after "${argv[@]}"
    status=$(cat "$work/status")
    [ "$status" = 255 ] && status=-1
    native_status=$(cat "$work/native_status_after")
    case $want:$native_status in
    R:-1) rejected=$((rejected + 1)) ;;
    A:0 | A:1) accepted=$((accepted + 1)) ;;
    *) fail "'$label': the native build answered $native_status, this row expects $want" ;;
    esac
    matches_native "$status" "$work/out" ||
        fail "'$label': Windows status $status, stdout: $(visible "$work/out");" \
            "native status $native_status, stdout: $(visible "$work/native_out_after")"
    no_stderr "'$label'"
done
echo "$accepted rows accepted, $rejected rejected by both builds"

finish "lookalike"
