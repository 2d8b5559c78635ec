#!/usr/bin/env bash
# The one Wine prefix of a test run, which the Wine tests share: `setup`
# creates it (the first start of Wine takes seconds), `cleanup` stops its
# wineserver and removes it. Where Wine is missing, `missing` reports it:
# skipped, or failed in the strict setting (QUORVEL_STRICT=1).
#
# Usage: wine_prefix.sh missing PACKAGES
#        wine_prefix.sh setup|cleanup ARCH WINE WINESERVER DIR
# ARCH is the prefix's, win64 or win32, and WINE the loader of that width
# (Debian: /usr/lib/wine/wine64 or /usr/lib/wine/wine); DIR holds the prefix.
set -u
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/../lib.sh"

mode=$1
shift

if [ "$mode" = missing ]; then
    skip "Wine's loader for this executable is not installed (Debian packages: $1)"
fi

arch=$1
wine=$2
wineserver=$3
dir=$4

# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"

# loader_is MACHINE CLASS: the loader is an ELF executable for that machine
# (e_machine) and class (1: 32-bit, 2: 64-bit); no wrapper that picks one.
loader_is() {
    [ "$(od -An -t x1 -N 5 "$wine" | tr -d ' \n')" = "7f454c46$2" ] &&
        [ "$(od -An -t u2 --endian=little -j 18 -N 2 "$wine" | tr -d ' ')" = "$1" ]
}

case $mode in
setup)
    case $arch in
    win64) loader_is 62 02 || wanted="a 64-bit x86-64 ELF executable" ;;
    win32) loader_is 3 01 || wanted="a 32-bit i386 ELF executable" ;;
    *) wanted="(unknown prefix architecture $arch)" ;;
    esac
    if [ -n "${wanted:-}" ]; then
        echo "FAIL: $wine is not Wine's loader for $arch: wanted $wanted," \
            "found: $(file -L "$wine" 2>/dev/null || od -An -c -N 16 "$wine")"
        exit 1
    fi
    rm -rf "$dir"
    mkdir -p "$HOME" "$TMPDIR"
    started=$(date +%s)
    if ! "$wine" wineboot --init >"$dir/wineboot.log" 2>&1; then
        echo "wineboot failed:"
        cat "$dir/wineboot.log"
        exit 1
    fi
    echo "Wine prefix created in $(($(date +%s) - started)) s"
    exit 0
    ;;
cleanup)
    [ -d "$WINEPREFIX" ] && "$wineserver" -k >/dev/null 2>&1
    rm -rf "$dir"
    exit 0
    ;;
*)
    echo "unknown mode: $mode"
    exit 2
    ;;
esac
