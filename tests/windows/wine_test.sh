#!/usr/bin/env bash
# Runs the Windows executable under Wine as cmd.exe and scripts see it: the
# bytes it writes (CR LF line ends from text-mode stdout), the exit status as
# %ERRORLEVEL% shows it, and the same answers as the native Linux build.
#
# Usage: wine_test.sh missing PACKAGES
#        wine_test.sh setup|cleanup ARCH WINE WINESERVER DIR
#        wine_test.sh output ARCH WINE WINESERVER DIR QUORVEL_EXE VERSION
#        wine_test.sh status ARCH WINE WINESERVER DIR QUORVEL_EXE
#        wine_test.sh parity ARCH WINE WINESERVER DIR QUORVEL_EXE NATIVE_QUORVEL
#        wine_test.sh lookalike ARCH WINE WINESERVER DIR QUORVEL_EXE NATIVE_QUORVEL
#        wine_test.sh splitting ARCH WINE WINESERVER DIR QUORVEL_EXE NATIVE_QUORVEL
#        wine_test.sh zone ARCH WINE WINESERVER DIR QUORVEL_EXE
#        wine_test.sh idioms ARCH WINE WINESERVER DIR QUORVEL_EXE README MANPAGE_SOURCE
#        wine_test.sh redirects ARCH WINE WINESERVER DIR QUORVEL_EXE
#        wine_test.sh wallclock ARCH WINE WINESERVER DIR QUORVEL_EXE WALLCLOCK_TEST
# ARCH is the prefix's, win64 or win32, and WINE the loader of that width
# (Debian: /usr/lib/wine/wine64 or /usr/lib/wine/wine). DIR holds the Wine
# prefix that `setup` creates once for the whole test run (the first start
# of Wine takes seconds) and `cleanup` removes.
set -u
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
shift 4

# Nothing of the machine's own Wine setup or home is used or touched: the
# prefix and the home Wine links its user folders to are both in DIR.
export WINEPREFIX="$dir/prefix"
export HOME="$dir/home"
export WINEARCH=$arch
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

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
    mkdir -p "$HOME"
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
esac

# Absolute, since the runs below start in a scratch directory.
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
if [ ! -d "$WINEPREFIX/drive_c" ]; then
    echo "no Wine prefix in $WINEPREFIX: run this through ctest, whose wine_prefix_setup test creates it"
    exit 1
fi

# The wall-clock test, with this Wine prefix as the runner's.
if [ "$mode" = wallclock ]; then
    rm -rf "$work"
    exec bash "$1" "$exe" "$wine"
fi

# direct ARGS...: runs quorvel.exe the way a Linux script would start it.
# Wine hands the Windows exit code's low eight bits to the caller.
direct() {
    local attempt status
    for attempt in 1 2 3; do
        (cd "$work" && "$wine" "$exe" "$@" >"$work/out" 2>"$work/err")
        status=$?
        # Wine's rare failure to start a program (see windows below) leaves
        # no trace but the status; quorvel.exe always writes something.
        if [ -s "$work/out" ] || [ -s "$work/err" ]; then
            break
        fi
        echo "attempt $attempt of '$*': no output at all, status $status"
    done
    echo "$status" >"$work/status"
}

# windows ARGS...: runs quorvel.exe from cmd.exe and reads %ERRORLEVEL%
# (delayed, so it is read after the run), which is the Windows exit code.
# The arguments must not need quoting for cmd.exe.
cp "$exe" "$work/quorvel.exe"
windows() {
    local attempt errorlevel
    for attempt in 1 2 3; do
        # No earlier run's output may stand in for this one's.
        rm -f "$work/out"
        (cd "$work" && "$wine" cmd /v:on /c "quorvel.exe $* >out & echo !ERRORLEVEL!" \
            >"$work/errorlevel" 2>"$work/err")
        errorlevel=$(tr -d '\r\n' <"$work/errorlevel")
        # quorvel.exe answers only -1, 0 or 1. Anything else is cmd.exe under
        # Wine failing, now and then (one run in some thousands), to start
        # it: not found (9009), nothing printed at all, or "Application could
        # not be started" (ShellExecuteEx). Its answer is still to be had; a
        # fault of its own would show again on every attempt.
        case $errorlevel in
        -1 | 0 | 1) break ;;
        *)
            echo "attempt $attempt of '$*': cmd.exe did not run quorvel.exe" \
                "(it wrote '$errorlevel', and to stderr: $(cat "$work/err"))"
            ;;
        esac
    done
    case $errorlevel in
    -1 | 0 | 1) echo "$errorlevel" >"$work/status" ;;
    *)
        echo "(cmd.exe wrote: $(visible "$work/errorlevel"))" >"$work/status"
        ;;
    esac
}

# no_stderr LABEL: the last run wrote nothing to standard error.
no_stderr() {
    [ -s "$work/err" ] && fail "$1: wrote to stderr: $(cat "$work/err")"
}

# crlf: LF line ends to CR LF, as text-mode stdout writes them on Windows.
crlf() { sed 's/$/\r/'; }

# batch NAME: runs NAME.bat (written to $work with CR LF line ends) in
# cmd.exe; its output goes to $work/out. Every batch here writes something,
# so an empty output is Wine's rare failure to start a program: repeated.
batch() {
    local attempt
    for attempt in 1 2 3; do
        (cd "$work" && "$wine" cmd /c "$1.bat" >"$work/out" 2>"$work/err")
        [ -s "$work/out" ] && return
        echo "attempt $attempt of $1.bat: no output, stderr: $(cat "$work/err")"
    done
}

# write_batch NAME < LINES: the batch file, with CR LF line ends.
write_batch() { crlf >"$work/$1.bat"; }

# native_answer ARGS...: the native build's stdout and status, -1 as Windows
# reports it, in $work/native_out_* and $work/native_status_* for `before`
# or `after` (the first argument).
native_answer() {
    local run=$1 status
    shift
    "$native" "$@" >"$work/native_out_$run" 2>/dev/null
    status=$?
    [ "$status" = 255 ] && status=-1
    echo "$status" >"$work/native_status_$run"
}

# matches_native STATUS FILE: the Windows run's status and stdout (CR LF)
# equal the native answer of before or after it.
matches_native() {
    local run
    for run in before after; do
        if [ "$(cat "$work/native_status_$run")" = "$1" ] &&
            crlf <"$work/native_out_$run" | cmp -s - "$2"; then
            return 0
        fi
    done
    return 1
}

# report_time FILE: the HH:MM of a report line, or nothing.
report_time() { sed -n 's/^Now(\([0-9][0-9]:[0-9][0-9]\)).*/\1/p' "$1" | head -1; }

# The TZ that puts the local clock into hour HH now, in the C runtime's own
# form, which every C library reads alike (whole hours west of UTC).
zone_for_hour() {
    local offset=$((10#$(date -u +%H) - 10#$1))
    ((offset > 12)) && offset=$((offset - 24))
    ((offset < -11)) && offset=$((offset + 24))
    echo "XXX$offset"
}

need_native() {
    if [ -z "$native" ] || [ ! -x "$native" ]; then
        skip "no native quorvel to compare with ('$native'): build the dev preset first," \
            "or set QUORVEL_NATIVE_EXECUTABLE"
    fi
}

case $mode in
output)
    version=$1
    # The usage block, byte for byte.
    direct
    check
    printf '%s\n' \
        "Quorvel (Start Time(00:00-23:59)) (End Time(00:00-23:59))" \
        "Return  0:Now is not between Start-Time and End-Time." \
        "        1:Now is between Start-Time and End-Time." \
        "       -1:Failed." \
        "quorvel version $version" \
        "Copyright (c) 2026 The Quorvel developers. MIT License." \
        "Documentation and bug reports: see the README that comes with quorvel." |
        crlf >"$work/usage"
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
    ;;

status)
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
    ;;

parity)
    native=$1
    need_native
    # Both read the clock in one zone, whatever the machine's own: the
    # Windows C runtime reads TZ only in the form name, offset (hours west),
    # optional daylight name, which POSIX reads alike. No daylight saving (the
    # two disagree on its rules); half an hour off UTC, so that local time
    # cannot pass for UTC.
    export TZ=IST-5:30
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
    ;;

lookalike)
    # Characters that look like the ASCII the core reads, given as UTF-8:
    # Wine turns the Unix arguments from UTF-8 into the UTF-16 command line,
    # as a Windows user's typing or script would give it. The Windows build
    # must answer as the Linux build does for the same characters, not as
    # for the ASCII that a best-fit code page conversion would make of them.
    # Each row: R when Linux rejects the arguments, A when it accepts them
    # (so the comparison cannot pass with both sides rejecting everything),
    # then the arguments.
    native=$1
    need_native
    export TZ=IST-5:30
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
    ;;

splitting)
    # The C runtime splits the command line (quotes, backslashes) as before
    # the arguments were taken as UTF-16. Each row: the arguments as a batch
    # file writes them, then, after |, the argv the runtime makes of them,
    # which the native build is given.
    native=$1
    need_native
    export TZ=IST-5:30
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
    ;;

zone)
    # A TZ the C runtime would misread is set aside, and Windows' own zone
    # applies. Wine derives that zone from the Unix TZ (or /etc/localtime) of
    # the process it starts, so TZ=Zone wine quorvel.exe must show the wall
    # clock of TZ=Zone date; the wineserver's own TZ plays no part. The
    # runtime's own form still counts, seconds included; and a zone misread
    # as "Eur", offset 0, would show UTC or UTC+1, which Kolkata (UTC+5:30)
    # and St John's (UTC-3:30 or -2:30) never are.
    [ -e /usr/share/zoneinfo/Europe/Berlin ] ||
        skip "no time zone database to compare with (Debian package: tzdata)"
    zones=(
        Europe/Berlin Asia/Kolkata America/St_Johns Asia/Kathmandu
        # Abbreviations of four letters, POSIX rules, offsets beyond a day.
        CEST-2 'CET-1CEST,M3.5.0,M10.5.0/3' 'NZST-12NZDT,M9.5.0,M4.1.0/3' XXX-25
        # Lookalikes that a best-fit conversion would make IST-5:30.
        ＩＳＴ-5:30 IST−5:30
        # The runtime's own form.
        IST-5:30 XXX-5:30:15 XXX+11:45 EST5EDT UTC GMT
    )
    differs_from_utc=0
    for zone in "${zones[@]}"; do
        check
        before=$(TZ=$zone date +%H:%M)
        utc=$(date -u +%H:%M)
        TZ=$zone direct 00:00 00:00
        after=$(TZ=$zone date +%H:%M)
        shown=$(report_time "$work/out")
        [ "$shown" = "$before" ] || [ "$shown" = "$after" ] ||
            fail "TZ=$zone: quorvel.exe showed '$shown', date showed $before then $after:" \
                "$(visible "$work/out")"
        [ "$before" != "$utc" ] && differs_from_utc=$((differs_from_utc + 1))
        no_stderr "TZ=$zone"
    done
    # Not vacuous: most of these zones are off UTC at any time of year.
    [ "$differs_from_utc" -ge 10 ] || fail "only $differs_from_utc zones differ from UTC now"
    ;;

idioms)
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
    ;;

redirects)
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
    ;;

*)
    echo "unknown mode: $mode"
    exit 2
    ;;
esac

finish "$mode"
