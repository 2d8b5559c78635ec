#!/usr/bin/env bash
# The Windows executable under Wine: the README's cmd.exe idiom and Task
# Scheduler script, run as written.
# See wine.sh for what the Wine tests share.
# Usage: wine_idioms_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE README MANPAGE_SOURCE
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

# The cmd.exe idiom the README and the manual page give must tell the
# three answers apart at the top of a batch file and inside a
# parenthesised block, where %ERRORLEVEL% is expanded before quorvel.exe
# runs: so each block first leaves a stale errorlevel of 0 or 1 behind.
readme=$1
manual=$2
idiom=$(grep -m 1 '^if errorlevel 1 ' "$readme")
[ -n "$idiom" ] || fail "no 'if errorlevel 1 ...' line in $readme"
grep -qxF "$idiom" "$manual" || fail "the manual page does not give the README's idiom: $idiom"
# Control: the %ERRORLEVEL% form, which must go wrong inside a block, so
# that the test shows the case it is about.
stale='if %ERRORLEVEL% EQU 1 (echo inside) else if %ERRORLEVEL% EQU 0 (echo outside) else (echo bad arguments)'
# Rows: the word the idiom must give, and the arguments. Inside and
# outside come from a TZ (the runtime's own form) that puts the local
# clock at noon, whatever the machine's zone.
noon=$(zone_for_hour 12)
for row in "inside 08:00 17:00" "outside 20:00 22:00" "bad_arguments 25:00 08:00" \
    "bad_arguments DOW:1 08:00" "outside 12:00 12:00"; do
    read -r word args <<<"$row"
    word=${word//_/ }
    for form in idiom stale; do
        check
        line=$idiom
        [ "$form" = stale ] && line=$stale
        {
            echo "@echo off"
            echo "quorvel.exe $args >nul"
            echo "$line"
            for previous in 0 1; do
                echo "cmd /c exit $previous"
                echo "if 1==1 ("
                echo "    quorvel.exe $args >nul"
                echo "    $line"
                echo ")"
            done
        } | write_batch idiom
        TZ=$noon batch idiom
        printf '%s\n' "$word" "$word" "$word" | crlf >"$work/want"
        if [ "$form" = idiom ]; then
            cmp -s "$work/want" "$work/out" ||
                fail "idiom for '$args' ($word): cmd.exe wrote: $(visible "$work/out")"
        elif cmp -s "$work/want" "$work/out"; then
            # Any word is right for one of the stale errorlevels at most.
            fail "control for '$args': %ERRORLEVEL% in a block was right both times"
        fi
    done
done

# The README's Task Scheduler script, its paths made local, run as a
# task runs a .cmd (cmd /c): it ends with quorvel's status, which the
# task shows as its Last Run Result, runs the job inside the window
# only, and logs the report or the usage block.
task=$(sed -n '/^@echo off$/,/^```$/p' "$readme" | sed '$d')
check
script_path=$(sed -n '2s/^rem \([^ ,]*\.cmd\),.*/\1/p' <<<"$task")
[ -n "$script_path" ] || fail "the Task Scheduler script does not name itself on its second line: $task"
check
grep -qF "/TR $script_path " <<<"$(sed -n '3p' <<<"$task")" ||
    fail "the script's schtasks line does not run $script_path: $(sed -n '3p' <<<"$task")"
printf '@echo off\necho ran>>ran.txt\n' | crlf >"$work/backup-now.cmd"
printf '@echo off\ncmd /c backup.cmd\necho %%ERRORLEVEL%%\n' | write_batch task
for row in "1 ran 08:00 17:00" "0 - 20:00 22:00" "-1 - 25:00 08:00"; do
    read -r status mark args <<<"$row"
    check
    sed -e 's|"[^"]*\\quorvel\.exe"|quorvel.exe|' -e 's|C:\\jobs\\||g' \
        -e "s|quorvel.exe 08:00 17:00|quorvel.exe $args|" <<<"$task" | crlf >"$work/backup.cmd"
    grep -q "^quorvel.exe $args >>backup.log" "$work/backup.cmd" ||
        fail "the Task Scheduler script does not run quorvel.exe as this test knows: $task"
    rm -f "$work/ran.txt" "$work/backup.log"
    TZ=$noon batch task
    got=$(tr -d '\r' <"$work/out")
    got_mark=$( (tr -d '\r' <"$work/ran.txt") 2>/dev/null || echo -)
    case $status in
    1) want_log='^Now\(12:[0-5][0-9]\) is between' ;;
    0) want_log='^Now\(12:[0-5][0-9]\) is not between' ;;
    *) want_log='^Quorvel \(Start Time' ;;
    esac
    [ "$got" = "$status" ] || fail "task script for $args: status $(visible "$work/out"), wanted $status"
    [ "$got_mark" = "$mark" ] || fail "task script for $args: the job left '$got_mark', wanted '$mark'"
    head -n 1 "$work/backup.log" 2>/dev/null | grep -Eq "$want_log" ||
        fail "task script for $args: the log holds: $(visible "$work/backup.log" 2>&1)"
done

finish "idioms"
