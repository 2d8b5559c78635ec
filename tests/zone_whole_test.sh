#!/usr/bin/env bash
# Runs a quorvel executable whole under many TZ values and checks that it
# reads the local time that the system's own `date` reads at the same
# moment, in the same environment: the local time of a static executable
# must not depend on the C library it was linked against.
#
# Usage: zone_whole_test.sh PART EXE [RUNNER...]
# PART is one of
#   made   zones compiled with zic for the test, around the present moment
#   sweep  every zone file of the system's database, in three spellings,
#          and a table of odd TZ values
#   bad    broken zone files and things that are no zone file
#   all    the three
# RUNNER runs a foreign executable (qemu-aarch64).
#
# Every case runs `date`, the executable (with the empty window 00:00-00:00,
# which always gives "not between" and status 0) and `date` again; when the
# two dates differ, the minute changed while the case ran, and the case is
# repeated.
set -u

part=$1
exe=$2
shift 2
runner=("$@")
. "$(dirname "$0")/lib.sh"

case $part in
made | sweep | bad | all) ;;
*)
    echo "unknown part: $part"
    exit 2
    ;;
esac
[[ $exe == /* ]] || exe=$PWD/$exe

# The system's zone folder, where the C library looks for names.
zoneinfo=/usr/share/zoneinfo
[ -e "$zoneinfo/Asia/Tokyo" ] || skip "no zone database in $zoneinfo (Debian package: tzdata)"
need "Debian packages: coreutils, libc-bin" date timeout zic
"${runner[@]}" "$exe" 12:00 12:00 >/dev/null 2>&1
case $? in
0) ;;
126 | 127) skip "cannot run $exe here${runner[*]:+ with ${runner[*]}}" ;;
esac

# Cases run in a folder of their own that holds decoys: zones named like
# real ones, far from them, so that a relative name opened from the working
# folder instead of the zone folder shows.
cwd=$work/cwd
mkdir -p "$cwd"
cd "$cwd" || exit 1

# --- Running a case ---------------------------------------------------------

# Shown in full: this many failures; the rest are counted.
shown_failures=20
# Runs a command in place of none: set for the cases that need another
# /etc/localtime.
wrap=()

# disagree CASE WHAT: a failure, shown while few.
disagree() {
    failures=$((failures + 1))
    if ((failures <= shown_failures)); then
        echo "FAIL: $1: $2"
    elif ((failures == shown_failures + 1)); then
        echo "(further failures are counted, not shown)"
    fi
}

# shorten TEXT: TEXT, or its start and its length when it is long.
shorten() {
    if ((${#1} > 100)); then
        printf '%s...(%d characters)' "${1:0:60}" "${#1}"
    else
        printf '%s' "$1"
    fi
}

# as_date ENV...: the executable shows the minute `date` shows, in the
# environment ENV (NAME=VALUE words, as env takes them) on top of one
# without TZ and TZDIR. The report must be the one line of the empty
# window, status 0, nothing on stderr, whatever the zone: a zone that cannot
# be read is no reason to crash or hang.
as_date() {
    local before after status attempt got=
    for attempt in 1 2 3 4 5; do
        before=$("${wrap[@]}" env -u TZ -u TZDIR "$@" date +%H:%M)
        "${wrap[@]}" env -u TZ -u TZDIR "$@" timeout 20 "${runner[@]}" "$exe" 00:00 00:00 \
            >"$work/out" 2>"$work/err"
        status=$?
        after=$("${wrap[@]}" env -u TZ -u TZDIR "$@" date +%H:%M)
        [ "$before" = "$after" ] && break
    done
    check
    local label
    label=$(shorten "${*:-TZ unset}")
    if [ "$before" != "$after" ]; then
        disagree "$label" "the minute changed while each of five attempts ran"
        return
    fi
    IFS= read -r -d '' got <"$work/out"
    if [ "$status" != 0 ] || [ -s "$work/err" ] ||
        [ "$got" != "Now($before) is not between Start-Time(00:00) and End-Time(00:00)."$'\n' ]; then
        disagree "$label" "date shows $before; status $status, wrote: $(shorten "$(cat "$work/out" "$work/err")")"
    fi
}

# summary NAME: how many cases since the last summary, and how many failed.
last_checks=0
last_failures=0
summary() {
    echo "$1: $((checks - last_checks)) cases, $((failures - last_failures)) disagree with date"
    last_checks=$checks
    last_failures=$failures
}

# --- Writing zone files -------------------------------------------------------

# be32 N: N as four bytes, most significant first.
be32() {
    printf "$(printf '\\%03o' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)))"
}

# be32_at FILE OFFSET: the four bytes at OFFSET, most significant first.
be32_at() {
    local bytes
    bytes=$(od -An -t x1 -j "$2" -N 4 "$1" | tr -d ' \n')
    echo $((16#$bytes))
}

# put32 FILE OFFSET N: writes N over the four bytes at OFFSET.
put32() {
    be32 "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# putbyte FILE OFFSET BYTE: writes the byte with value BYTE at OFFSET.
putbyte() {
    printf "$(printf '\\%03o' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# The header of a zone file: the magic, the version, fifteen unused bytes and
# the six counts (UT/local indicators, standard/wall indicators, leap
# seconds, transitions, local time types, abbreviation characters).
header() {
    printf 'TZif%s' "$1"
    head -c 15 /dev/zero
    shift
    local n
    for n; do be32 "$n"; done
}

# Offsets of the counts in a header.
isutcnt=20 isstdcnt=24 leapcnt=28 timecnt=32 typecnt=36 charcnt=40

# data_length FILE OFFSET TIME_SIZE: the length of the data that the header at
# OFFSET announces, with transition times of TIME_SIZE bytes.
data_length() {
    local f=$1 at=$2 size=$3
    echo $(($(be32_at "$f" $((at + timecnt))) * (size + 1) + $(be32_at "$f" $((at + typecnt))) * 6 +
        $(be32_at "$f" $((at + charcnt))) + $(be32_at "$f" $((at + leapcnt))) * (size + 4) +
        $(be32_at "$f" $((at + isstdcnt))) + $(be32_at "$f" $((at + isutcnt)))))
}

# second_header FILE: the offset of the 64-bit header, after the 32-bit data.
second_header() { echo $((44 + $(data_length "$1" 0 4))); }

# utc_until SECONDS: the instant SECONDS since the epoch as zic's UNTIL field.
utc_until() { date -u -d "@$1" '+%Y %b %d %H:%M:%Su'; }

# --- Zones made for the test --------------------------------------------------

now=$(date +%s)

# rule_day SECONDS: the month and day of the instant as a zic rule's IN and
# ON, kept to the 28th so that every year has the day.
rule_day() {
    local month day
    read -r month day <<<"$(date -u -d "@$1" '+%b %d')"
    ((10#$day > 28)) && day=28
    echo "$month $((10#$day))"
}

# The zones, all relative to now, so that they mean the same in any year.
# The leap-second zone's offset puts the second at which its minute changes
# in the middle of the 50 leap seconds, so that a reader that drops them
# shows another minute for the next 25 seconds at least.
write_zone_sources() {
    local day=86400 odd
    odd=$(((25 - now % 60 + 120) % 60))
    cat <<EOF
# Transitions 5 seconds before and 2 minutes after now: the offset of now is
# the middle one.
Zone Test/Near 0:00 - AAA $(utc_until $((now - 3600)))
    5:00 - BBB $(utc_until $((now - 5)))
    9:30 - CCC $(utc_until $((now + 120)))
    -7:00 - DDD

# The first transition comes tomorrow: now is local mean time, an offset
# with seconds, and not the later standard time.
Zone Test/Future 5:17:43 - LMT $(utc_until $((now + day)))
    -4:00 - EEE
Zone Test/FutureWest -0:16:08 - LMT $(utc_until $((now + day)))
    0:00 - GMT

# The present offset has seconds.
Zone Test/OddSeconds 7:13:29 - LMT $(utc_until $((now - day)))
    6:59:31 - ODD

# Rules from the beginning of time: the files hold few transitions, and the
# rule string at their end says whether daylight saving is in force now. In
# Summer it is (from 20 days ago to 20 days ahead, every year, across the
# year's end when now is near it); in Winter it is not.
Rule Summer min max - $(rule_day $((now - 20 * day))) 0:00 1:00 S
Rule Summer min max - $(rule_day $((now + 20 * day))) 0:00 0 -
Zone Test/Summer -3:00 Summer XX%sX
Rule Winter min max - $(rule_day $((now + 20 * day))) 0:00 1:00 S
Rule Winter min max - $(rule_day $((now - 20 * day))) 0:00 0 -
Zone Test/Winter 4:30 Winter YY%sY

# A fixed offset whose seconds place the minute's change where leap
# seconds move it.
Zone Test/Leap 5:00:$(printf %02d "$odd") - LLL
EOF
}

# write_leaps SIGN COUNT: COUNT leap seconds, each at the end of a month
# from 1980 on; + inserts a second, - drops one.
write_leaps() {
    local sign=$1 count=$2 i year month clock=23:59:60
    [ "$sign" = - ] && clock=23:59:59
    for ((i = 0; i < count; i++)); do
        year=$((1980 + i / 12))
        month=$((i % 12 + 1))
        echo "Leap $year $(date -u -d "$year-$month-01 +1 month -1 day" '+%b %d') $clock $sign S"
    done
}

# The zone folders: slim and fat files, without and with leap seconds (50
# inserted, the most zic writes; 30 dropped).
make_zones() {
    local zones=$work/zones
    mkdir -p "$zones"
    write_zone_sources >"$zones/source"
    write_leaps + 50 >"$zones/leaps"
    write_leaps - 30 >"$zones/negative_leaps"
    local form
    for form in slim fat; do
        zic -b "$form" -d "$zones/$form" "$zones/source" &&
            zic -b "$form" -L "$zones/leaps" -d "$zones/$form-leap" "$zones/source" &&
            zic -b "$form" -L "$zones/negative_leaps" -d "$zones/$form-negative-leap" \
                "$zones/source" || fail "zic -b $form failed"
    done
}

# A zone with no transition at all: its one local time type says UTC+1, its
# rule string UTC-7:30.
write_footer_only() {
    {
        header 2 0 0 0 0 1 1
        be32 0
        printf '\0\0\0'
        header 2 0 0 0 0 1 4
        be32 3600
        printf '\0\0ZZZ\0\nXXX-7:30\n'
    } >"$1"
}

made_cases() {
    make_zones
    local folder name
    for folder in "$work"/zones/*/; do
        for name in Near Future FutureWest OddSeconds Summer Winter Leap; do
            as_date "TZ=${folder}Test/$name"
        done
    done
    write_footer_only "$work/footer-only"
    as_date "TZ=$work/footer-only"
    # A made zone found by name in TZDIR, with and without the colon.
    as_date "TZDIR=$work/zones/fat" TZ=Test/Near
    as_date "TZDIR=$work/zones/slim-leap" TZ=:Test/Summer
    summary "zones made for the test"
}

case $part in
made | all) made_cases ;;
esac

finish "$(basename "$exe") $part"
