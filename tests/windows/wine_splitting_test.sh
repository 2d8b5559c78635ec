#!/usr/bin/env bash
# The Windows executable under Wine: the command line as the C runtime
# splits it into arguments.
# See wine.sh for what the Wine tests share.
# Usage: wine_splitting_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE NATIVE_QUORVEL
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

# The C runtime splits the command line (quotes, backslashes) as before
# the arguments were taken as UTF-16. Each row: the arguments as a batch
# file writes them, then, after |, the argv the runtime makes of them,
# which the native build is given.
compare_with_native "$1"
rows=(
    '"08:00" "17:00"|08:00 17:00'
    '08":"00 17:00|08:00 17:00'
    '"08:00 17:00"|08:00?17:00'
    '08:00\" 17:00|08:00" 17:00'
    '\"08:00 17:00|"08:00 17:00'
    '"DOW:1" 08:00 "DOW:5" "17:00"|DOW:1 08:00 DOW:5 17:00'
    '08:00	17:00|08:00 17:00'
)
for row in "${rows[@]}"; do
    check
    command_line=${row%%|*}
    # ? stands for a blank inside one argument.
    read -r -a argv <<<"${row#*|}"
    argv=("${argv[@]//\?/ }")
    printf '%s\n' "@echo off" "quorvel.exe $command_line" "echo status %ERRORLEVEL%" |
        write_batch split
    native_answer before "${argv[@]}"
    batch split
    native_answer after "${argv[@]}"
    matched=false
    for run in before after; do
        { cat "$work/native_out_$run"; echo "status $(cat "$work/native_status_$run")"; } |
            crlf | cmp -s - "$work/out" && matched=true
    done
    $matched || fail "'$command_line': cmd.exe shows: $(visible "$work/out");" \
        "native for ${argv[*]}: $(visible "$work/native_out_after")"
done

finish "splitting"
