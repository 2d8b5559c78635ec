#!/usr/bin/env bash
# The Windows executable under Wine: cmd.exe's redirections and pipe.
# See wine.sh for what the Wine tests share.
# Usage: wine_redirects_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

# cmd.exe's redirections and pipe: every line ends in CR LF, written by
# the executable's text-mode stdout, and nothing else is added.
{
    echo "@echo off"
    echo "quorvel.exe 12:00 12:00 >new.txt"
    echo "quorvel.exe 12:00 12:00 >>appended.txt"
    echo "quorvel.exe 12:00 12:00 >>appended.txt"
    echo "quorvel.exe 12:00 12:00 | more >piped.txt"
    echo "quorvel.exe >usage.txt"
    echo "echo done"
} | write_batch redirects
rm -f "$work"/*.txt
batch redirects
report='Now\(([01][0-9]|2[0-3]):[0-5][0-9]\) is not between Start-Time\(12:00\) and End-Time\(12:00\)\.'
for row in "new.txt 1" "appended.txt 2" "piped.txt 1" "usage.txt 7"; do
    check
    read -r file lines <<<"$row"
    path=$work/$file
    if [ ! -f "$path" ]; then
        fail "$file was not written; cmd.exe wrote: $(visible "$work/out")"
        continue
    fi
    # Every line feed has a CR before it, no CR stands alone, and the
    # file ends in CR LF.
    if ! { [ "$(tr -cd '\n' <"$path" | wc -c)" = "$lines" ] &&
        [ "$(tr -cd '\r' <"$path" | wc -c)" = "$lines" ] &&
        [ "$(grep -c $'\r$' "$path")" = "$lines" ] &&
        [ "$(tail -c 2 "$path" | od -An -c | tr -d ' ')" = '\r\n' ]; }; then
        fail "$file: wanted $lines lines ending in CR LF: $(visible "$path")"
    fi
    if [ "$file" = usage.txt ]; then
        head -n 1 "$path" | grep -q '^Quorvel (Start Time' || fail "usage.txt: $(visible "$path")"
    else
        while IFS= read -r text; do
            [[ $text =~ ^${report}$'\r'$ ]] || fail "$file: line '$text'"
        done <"$path"
    fi
done

finish "redirects"
