# shellcheck shell=bash
# What the Wine tests share: they run the Windows executable under Wine as
# cmd.exe and scripts see it: the bytes it writes (CR LF line ends from
# text-mode stdout), the exit status as %ERRORLEVEL% shows it, and the same
# answers as the native Linux build.
#
# Sourced by each wine_MODE_test.sh after `set -u`, with its arguments:
#   . "$(dirname "$0")/wine.sh" ARCH WINE WINESERVER DIR QUORVEL_EXE [MORE...]
# ARCH is the prefix's, win64 or win32, and WINE the loader of that width
# (Debian: /usr/lib/wine/wine64 or /usr/lib/wine/wine). DIR holds the Wine
# prefix that wine_prefix.sh creates once for the whole test run (the first
# start of Wine takes seconds). The test then shifts the five away and
# reads its own arguments.
# shellcheck source=tests/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

arch=$1
wine=$2
dir=$4
# Absolute, since the runs start in a scratch directory.
exe=$(cd "$(dirname "$5")" && pwd)/$(basename "$5")

# shellcheck source=tests/windows/wine_env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"

if [ ! -d "$WINEPREFIX/drive_c" ]; then
    echo "no Wine prefix in $WINEPREFIX: run this through ctest, whose wine_prefix_setup test creates it"
    exit 1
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

# compare_with_native NATIVE: the tests that compare the Windows build with
# the native one. Both read the clock in one zone, whatever the machine's
# own: the Windows C runtime reads TZ only in the form name, offset (hours
# west), optional daylight name, which POSIX reads alike. No daylight
# saving (the two disagree on its rules); half an hour off UTC, so that
# local time cannot pass for UTC.
compare_with_native() {
    native=$1
    if [ -z "$native" ] || [ ! -x "$native" ]; then
        skip "no native quorvel to compare with ('$native'): build the dev preset first," \
            "or set QUORVEL_NATIVE_EXECUTABLE"
    fi
    export TZ=IST-5:30
}
