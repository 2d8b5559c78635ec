#!/usr/bin/env bash
# Runs a quorvel executable whole at chosen local times of day, with the real
# clock: a POSIX TZ with a fixed offset in hours, minutes and seconds
# (TZ=XXX-5:30:15 is UTC plus 5:30:15) moves the local wall clock to any time
# of day, and every C library reads that form, musl, glibc and Microsoft's
# alike. So this reaches any executable we ship, static or foreign, where
# faketime cannot.
#
# Usage: wallclock_test.sh EXE [RUNNER...]
# RUNNER runs a foreign executable (qemu-aarch64, wine). An EXE whose name
# ends in .exe must write CR LF line ends.
set -u

exe=$1
shift
runner=("$@")
. "$(dirname "$0")/../lib.sh"

eol=
[[ $exe == *.exe ]] && eol=$'\r'

# at HH:MM:SS ARGS...: runs the executable when the local clock shows that
# time. A slow start (an emulator, Wine) may carry the clock past the minute
# before the executable reads it; such a run, and one that wrote nothing at
# all (Wine now and then fails to start a program), is repeated.
at() {
    local hms=$1 hour minute second attempt later
    shift
    IFS=: read -r hour minute second <<<"$hms"
    local want=$((10#$hour * 3600 + 10#$minute * 60 + 10#$second))
    for attempt in 1 2 3 4 5; do
        now=$(date +%s)
        TZ=$(zone_for "$want" "$now") "${runner[@]}" "$exe" "$@" >"$work/out" 2>"$work/err"
        echo $? >"$work/status"
        later=$(date +%s)
        # The executable read the clock before `later`, and `now` is up to a
        # second behind the real start: the local second it saw lies below
        # second + (later - now) + 1.
        if ((10#$second + later - now + 1 <= 60)) && [ -s "$work/out" ]; then
            return
        fi
        echo "attempt $attempt at $hms ($*) took $((later - now)) s or wrote nothing: repeated"
    done
    fail "$hms $*: no run within the minute in five attempts"
}

# expect STATUS TEXT LABEL: the last run exited with STATUS and wrote TEXT,
# each line ended as the platform ends it, and nothing to stderr.
expect() {
    check
    local status=$1 want=$2 label=$3
    [ "$(cat "$work/status")" = "$status" ] || fail "$label: status $(cat "$work/status"), wanted $status"
    printf '%s\n' "$want" | sed "s/\$/$eol/" | cmp -s - "$work/out" ||
        fail "$label: stdout was: $(visible "$work/out")"
    [ -s "$work/err" ] && fail "$label: wrote to stderr: $(cat "$work/err")"
}

line() { printf 'Now(%s) is %sbetween Start-Time(%s) and End-Time(%s).' "$@"; }

# An executable that cannot run here (a foreign one without its emulator).
"${runner[@]}" "$exe" 12:00 12:00 >/dev/null 2>&1
case $? in
0) ;;
126 | 127) skip "cannot run $exe here${runner[*]:+ with ${runner[*]}}" ;;
esac

# Each row: local time of the run, expected status, the report's now, the
# two bounds as the report shows them, and the arguments.
rows=(
    # Seconds are dropped, never rounded: 12:34:50 is still inside a window
    # that ends at 12:35.
    "12:34:50 1 12:34 12:00 12:35 12:00 12:35"
    # Both edges of a daytime window: its start minute is in, its end
    # minute is out.
    "07:59:50 0 07:59 08:00 17:00 08:00 17:00"
    "08:00:00 1 08:00 08:00 17:00 08:00 17:00"
    "16:59:50 1 16:59 08:00 17:00 08:00 17:00"
    "17:00:00 0 17:00 08:00 17:00 08:00 17:00"
    # A window past midnight, on both sides of midnight and at its edges.
    "21:59:50 0 21:59 22:00 06:00 22:00 06:00"
    "22:00:00 1 22:00 22:00 06:00 22:00 06:00"
    "23:59:50 1 23:59 22:00 06:00 22:00 06:00"
    "00:00:00 1 00:00 22:00 06:00 22:00 06:00"
    "05:59:50 1 05:59 22:00 06:00 22:00 06:00"
    "06:00:00 0 06:00 22:00 06:00 22:00 06:00"
    # The empty window, at its own minute too.
    "12:00:00 0 12:00 12:00 12:00 12:00 12:00"
    "03:07:00 0 03:07 23:59 23:59 23:59 23:59"
    # Single digits in, two digits out.
    "09:04:00 1 09:04 08:00 09:05 8:0 9:5"
)
for row in "${rows[@]}"; do
    read -r hms status shown start end args <<<"$row"
    read -r -a argv <<<"$args"
    verb=
    [ "$status" = 0 ] && verb='not '
    at "$hms" "${argv[@]}"
    expect "$status" "$(line "$shown" "$verb" "$start" "$end")" "at $hms: $args"
done

# Rejected arguments: the usage block instead of the report, and -1, which a
# POSIX caller (and Wine's launcher) sees as 255.
usage_head=$(usage_block '' | head -n 4)
for args in "" "08:00" "08:00 24:00" "DOW:1 08:00" "DOW:1 08:00 D:5 17:00"; do
    read -r -a argv <<<"$args"
    at 12:00:00 "${argv[@]}"
    check
    [ "$(cat "$work/status")" = 255 ] || fail "rejected '$args': status $(cat "$work/status"), wanted 255"
    printf '%s\n' "$usage_head" | sed "s/\$/$eol/" | cmp -s - <(head -n 4 "$work/out") ||
        fail "rejected '$args': stdout was: $(visible "$work/out")"
    [ "$(wc -l <"$work/out")" = 7 ] || fail "rejected '$args': $(wc -l <"$work/out") lines, wanted 7"
    # Every line, the last included, ends as the platform ends lines.
    [ "$(grep -c "^.*$eol\$" "$work/out")" = 7 ] && [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "rejected '$args': line ends: $(visible "$work/out")"
    [ -s "$work/err" ] && fail "rejected '$args': wrote to stderr: $(cat "$work/err")"
done

finish "$(basename "$exe")"
