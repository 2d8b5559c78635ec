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
# The arguments must not need quoting for cmd.exe. cmd_setup, when set,
# holds cmd.exe commands run first (see cmd_set).
cp "$exe" "$work/quorvel.exe"
windows() {
    local attempt errorlevel
    for attempt in 1 2 3; do
        # No earlier run's output may stand in for this one's.
        rm -f "$work/out"
        (cd "$work" && "$wine" cmd /v:on /c "${cmd_setup:-}quorvel.exe $* >out & echo !ERRORLEVEL!" \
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

# The TZ that puts the local clock into hour HH now: a rule string of whole
# hours west of UTC, read alike by every build.
zone_for_hour() {
    local offset=$((10#$(date -u +%H) - 10#$1))
    ((offset > 12)) && offset=$((offset - 24))
    ((offset < -11)) && offset=$((offset + 24))
    echo "XXX$offset"
}

# compare_with_native NATIVE: the tests that compare the Windows build with
# the native one. Both read the clock in one zone, whatever the machine's
# own, which both read with the same code: Lord Howe Island's rules as a
# rule string, half an hour off UTC, so that local time cannot pass for
# UTC, with half an hour of daylight saving.
compare_with_native() {
    native=$1
    if [ -z "$native" ] || [ ! -x "$native" ]; then
        skip "no native quorvel to compare with ('$native'): build the dev preset first," \
            "or set QUORVEL_NATIVE_EXECUTABLE"
    fi
    export TZ='<+1030>-10:30<+11>-11,M10.1.0,M4.1.0'
}

# The TZ values that both builds read with the same code, and so must
# answer alike: zone names of the built-in table east and west of UTC, at
# half and quarter hours, with northern and southern daylight saving, and
# with ':'; rule strings with daylight saving; the C runtime's old form,
# which is POSIX too; a four-letter name and an offset beyond a day.
read_tz_values=(
    America/New_York Europe/Berlin :Europe/Berlin Australia/Lord_Howe Asia/Kathmandu
    America/St_Johns Asia/Kolkata Pacific/Chatham Australia/Sydney America/Santiago
    Pacific/Kiritimati Etc/GMT+12 UTC GMT
    'CET-1CEST,M3.5.0,M10.5.0/3' 'NZST-12NZDT,M9.5.0,M4.1.0/3' '<+0545>-5:45'
    'XXX3YYY,M3.2.0/-1,M11.1.0/26' XXX3YYY
    EST5EDT IST-5:30 XXX-5:30:15 XXX+11:45 CEST-2 XXX-25
)
# TZ values that name no zone, which Windows' own zone stands in for: a
# misspelt name, a folder of the table's names, junk, ':' alone, a full
# Windows path, and lookalikes that a best-fit conversion would make
# IST-5:30.
set_aside_tz_values=(Europe/Berln Europe ab3 : 'C:\zoneinfo\Europe\Berlin' ＩＳＴ-5:30 IST−5:30)

# make_test_zones FOLDER: a folder of zones in FOLDER, as a TZDIR, whose
# name needs UTF-16 to be opened by (a character beyond the basic plane
# included): Europe/Berlin and EST5EDT there are a zone 5:45 east of UTC
# with half an hour of daylight saving from October to April, which no
# built-in zone of those names is; Cut is that file with its footer cut
# short, which is no zone; Asia/Tokyo is a folder, which is none either.
# Each is read only through this TZDIR. Sets test_zones to its path.
make_test_zones() {
    # zic lives in /usr/sbin, which is not on every user's PATH.
    PATH=$PATH:/usr/sbin need "Debian package: libc-bin" zic
    test_zones=$1/'zonés 時刻 😀'
    mkdir -p "$test_zones/Asia/Tokyo"
    PATH=$PATH:/usr/sbin zic -d "$test_zones" - <<'EOF' || fail "zic: the test zones"
Rule Test 2000 max - Oct Sun>=1 2:00 0:30 -
Rule Test 2000 max - Apr Sun>=1 3:00 0 -
Zone Europe/Berlin 5:45 Test +0545/+0615
Link Europe/Berlin EST5EDT
EOF
    local size
    size=$(stat -c %s "$test_zones/Europe/Berlin")
    head -c $((size - 8)) "$test_zones/Europe/Berlin" >"$test_zones/Cut"
}
# With the folder of make_test_zones as TZDIR: its files win over the table
# and over a rule string; names it lacks, in a folder it has or not, are
# the table's; a name that no file can have under Windows is a rule string.
tzdir_read_values=(Europe/Berlin :Europe/Berlin EST5EDT Europe/Paris America/New_York '<+0545>-5:45')
# And those that name no zone there: a damaged file, a folder.
tzdir_set_aside_values=(Cut Asia/Tokyo)

# Windows' own zone in the tests that set TZ apart from it: Wine takes it
# from the Unix TZ that it is started with. Tokyo has no daylight saving,
# so Wine's own rules for it cannot part from tzdata's, and no value above
# reads as it.
windows_zone=Asia/Tokyo

# cmd_set NAME VALUE: the cmd.exe command that sets NAME to VALUE (an empty
# VALUE removes it), with a '&' to chain the next one. cmd.exe's special
# characters are escaped; no blank may stand before the '&'.
cmd_set() {
    local value=$2
    value=${value//^/^^}
    value=${value//&/^&}
    value=${value//</^<}
    value=${value//>/^>}
    value=${value//|/^|}
    printf 'set %s=%s& ' "$1" "$value"
}

# windows_path FOLDER: FOLDER as Windows names it under Wine, on drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
