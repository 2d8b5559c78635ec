# shellcheck shell=bash
# What the zone tests share: each runs a quorvel executable whole under
# many TZ values and checks that it reads the local time that the system's
# own `date` reads at the same moment, in the same environment: the local
# time of a static executable must not depend on the C library it was
# linked against. A value that glibc reads by accident rather than by
# design (one that names no zone, a damaged file, daylight saving without
# rules) is compared with the answer docs/time-zones.md gives instead:
# glibc's may change with the date.
#
# Sourced by each zone_PART_test.sh after `set -u`, with its arguments:
#   . "$(dirname "$0")/zone_whole.sh" EXE [RUNNER...]
# RUNNER runs a foreign executable (qemu-aarch64). The part then plants the
# decoys (plant_decoys) once it has checked what it needs, runs its cases
# and closes with finish.
#
# Every case runs `date`, the executable (with the empty window 00:00-00:00,
# which always gives "not between" and status 0) and `date` again; when the
# two dates differ, the minute changed while the case ran, and the case is
# repeated.

exe=$1
shift
runner=("$@")
# shellcheck source=tests/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
[[ $exe == /* ]] || exe=$PWD/$exe

# The system's zone folder, where the C library looks for names.
zoneinfo=/usr/share/zoneinfo
# A part that hides the database from the executable sets
# database_hidden=true before it sources this file.
[ "${database_hidden:-}" = true ] || [ -e "$zoneinfo/Asia/Tokyo" ] ||
    skip "no zone database in $zoneinfo (Debian package: tzdata)"
# zic lives in /usr/sbin, which is not on every user's PATH.
PATH=$PATH:/usr/sbin:/sbin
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

# Decoys in the working folder and beside it, far from the zones they are
# named after: only a name read from the zone folder gives the real zone.
plant_decoys() {
    mkdir -p "$cwd/Asia" "$work/zoneinfo/Asia" "$work/decoys"
    echo 'Zone Decoy -11:11 - DEC' >"$work/decoys/source"
    zic -d "$work/decoys" "$work/decoys/source" || fail "zic: the decoy"
    local decoy
    for decoy in "$cwd/Asia/Tokyo" "$work/zoneinfo/Asia/Tokyo" "$cwd/EST5EDT"; do
        cp "$work/decoys/Decoy" "$decoy"
    done
}

# --- Running a case ---------------------------------------------------------

# Shown in full: this many failures; the rest are counted.
shown_failures=20
# The cases see TZ and TZDIR only where they set them. The executable
# never leaves the C locale; in it, `date` classifies a rule string's bytes
# the same way.
unset TZ TZDIR
export LC_ALL=C
# Run before the executable and `date`: another /etc/localtime for some
# cases; a time limit for the broken zones. `expect` runs before `date`
# alone, for the cases where the executable is meant to differ from it.
wrap=()
guard=()
expect=()
# A part may let the minute alone differ from `date`'s in a case, where
# another release of the zone rules answers (zone_table_test.sh): it sets
# minute_may_differ for the case and defines `forgive CASE WHAT`, which
# counts it. A crash, a status, a line of another form still fail.
minute_may_differ=

# disagree CASE WHAT: a failure, shown while few.
disagree() {
    failures=$((failures + 1))
    if ((failures <= shown_failures)); then
        echo "FAIL: $1: $2"
    elif ((failures == shown_failures + 1)); then
        echo "(further failures are counted, not shown)"
    fi
}

# shorten VAR TEXT: sets VAR to TEXT, or to its start and its length when
# it is long.
shorten() {
    if ((${#2} > 100)); then
        printf -v "$1" '%s...(%d characters)' "${2:0:60}" "${#2}"
    else
        printf -v "$1" '%s' "$2"
    fi
}

# as_date ENV...: the executable shows the minute `date` shows, in the
# environment ENV (TZ=VALUE, TZDIR=VALUE, both or neither). The report must
# be the one line of the empty window, status 0, nothing on stderr, whatever
# the zone: a zone that cannot be read is no reason to crash or hang.
as_date() {
    local before after status attempt got='' setting
    # shellcheck disable=SC2034 # both reach the commands, exported
    local TZ TZDIR
    # shellcheck disable=SC2163 # each setting is NAME=VALUE
    for setting; do export "$setting"; done
    for ((attempt = 0; attempt < 5; attempt++)); do
        before=$("${wrap[@]}" "${expect[@]}" date +%H:%M)
        "${wrap[@]}" "${guard[@]}" "${runner[@]}" "$exe" 00:00 00:00 >"$work/out" 2>"$work/err"
        status=$?
        after=$("${wrap[@]}" "${expect[@]}" date +%H:%M)
        [ "$before" = "$after" ] && break
    done
    check
    local label written
    shorten label "${*:-TZ unset}${expect[3]:+ (as $(printf %q "${expect[3]}"))}"
    # Control bytes and bytes outside ASCII shown as escapes.
    [[ $label == *[![:print:]]* ]] && printf -v label '%q' "$label"
    if [ "$before" != "$after" ]; then
        disagree "$label" "the minute changed while each of five attempts ran"
        return
    fi
    IFS= read -r -d '' got <"$work/out"
    local line_of='^Now\(([01][0-9]|2[0-3]):[0-5][0-9]\) is not between Start-Time\(00:00\) and End-Time\(00:00\)\.'$'\n''$'
    if [ -n "$minute_may_differ" ] && [ "$status" = 0 ] && ! [ -s "$work/err" ] &&
        [[ $got =~ $line_of ]] && [ "${got:4:5}" != "$before" ]; then
        forgive "$label" "date shows $before, the executable ${got:4:5}"
    elif [ "$status" != 0 ] || [ -s "$work/err" ] ||
        [ "$got" != "Now($before) is not between Start-Time(00:00) and End-Time(00:00)."$'\n' ]; then
        shorten written "$(cat "$work/out" "$work/err")"
        disagree "$label" "date shows $before; status $status, wrote: $written"
    fi
}

# as_zone ZONE ENV...: the executable, in the environment ENV, shows what
# `TZ=ZONE date` shows, with TZDIR unset. For the cases whose answer the
# test knows without asking the C library how it reads ENV.
as_zone() {
    expect=(env -u TZDIR "TZ=$1")
    shift
    as_date "$@"
    expect=()
}

# as_utc ENV...: the executable shows UTC. For every value that names no
# zone: a rule string that is not valid, junk, a folder, a damaged zone
# file. glibc keeps what it could read of such a value (and what it had
# read before), and its answer may change with the date: it is not asked.
as_utc() { as_zone UTC0 "$@"; }

# as_us_rules RULE ENV...: the executable, in the environment ENV, shows
# the documented US rules (M3.2.0,M11.1.0, at 02:00 local time) with RULE's
# names and offsets. For a daylight-saving name without rules: glibc moves
# the changes of posixrules instead, and after the last of them (2037)
# takes New York's offsets.
as_us_rules() {
    local rule=${1%,}
    shift
    as_zone "$rule,M3.2.0,M11.1.0" "$@"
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
# shellcheck disable=SC2059 # the format is the bytes, as octal escapes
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
# shellcheck disable=SC2059 # the format is the byte, as an octal escape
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

# second_at SECOND: the seconds of an offset east of UTC, in whole hours and
# minutes besides, whose local clock shows SECOND now.
second_at() { printf %02d $((($1 - now % 60 + 60) % 60)); }

# The zones, all relative to now, so that they mean the same in any year.
write_zone_sources() {
    local day=86400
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

# Daylight saving first, until a transition far ahead: before it, the
# first standard type is in force (XST, UTC+1), not the first type.
Zone Test/DSTfirst 2:00 1:00 XDT 2300
    1:00 - XST

# Fixed offsets whose seconds make the 50 leap seconds of the zones
# compiled with them show in the minute for the next 48 seconds: inserted
# ones put the clock back 50 seconds from second 2, dropped ones forward
# from second 12.
Zone Test/Leap 5:00:$(second_at 2) - LLL
Zone Test/LeapDropped 2:00:$(second_at 12) - LLD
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

# The zone folders: slim and fat files, without and with leap seconds (50,
# the most zic writes, inserted or dropped).
make_zones() {
    local zones=$work/zones
    rm -rf "$zones"
    mkdir -p "$zones"
    write_zone_sources >"$zones/source"
    write_leaps + 50 >"$zones/leaps"
    write_leaps - 50 >"$zones/negative_leaps"
    local form
    for form in slim fat; do
        zic -b "$form" -d "$zones/$form" "$zones/source" || fail "zic -b $form"
        zic -b "$form" -L "$zones/leaps" -d "$zones/$form-leap" "$zones/source" ||
            fail "zic -b $form -L"
        zic -b "$form" -L "$zones/negative_leaps" -d "$zones/$form-negative-leap" \
            "$zones/source" || fail "zic -b $form -L, negative leap seconds"
    done
}

# A zone with no transition at all: its one local time type says UTC+1, its
# rule string UTC-7:30. glibc goes by the type.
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
        for name in Near Future FutureWest OddSeconds Summer Winter Leap LeapDropped DSTfirst; do
            as_date "TZ=${folder}Test/$name"
        done
    done
    # Without leap seconds, whose count would show in the minute.
    as_zone XST-1 "TZ=$work/zones/slim/Test/DSTfirst"
    as_zone XST-1 "TZ=$work/zones/fat/Test/DSTfirst"
    write_footer_only "$work/footer-only"
    as_date "TZ=$work/footer-only"
    # A made zone found by name in TZDIR, with and without the colon.
    as_date "TZDIR=$work/zones/fat" TZ=Test/Near
    as_date "TZDIR=$work/zones/slim-leap" TZ=:Test/Summer
    summary "zones made for the test"
}

# --- Rule strings built from the present ------------------------------------

# dated RULE ZONE: the rule string, built from now, puts the zone ZONE (a
# fixed offset) in force now, and does so at any instant of the year; where
# glibc reads it as it should at now, it is compared with `date` as well.
dated() {
    as_zone "$2" "TZ=$1"
    glibc_reads_dated_rules && as_date "TZ=$1"
}

# glibc applies the rules of the UTC year it is in, which loses the changes
# that one year's rules put in another: the days counted from 0 below come
# within 30 days of the year's edges, and perpetual daylight saving ends for
# glibc at the new year, for as long as the offset lasts. Away from the
# year's edges every change falls in its own year.
glibc_reads_dated_rules() {
    local day days
    day=$((10#$(date -u -d "@$now" +%j) - 1))
    days=$((10#$(date -u -d "$(date -u -d "@$now" +%Y)-12-31" +%j)))
    ((day >= 30 && day < days - 30))
}

# Rule strings whose daylight saving depends on the present. Daylight
# saving in force from the first Sunday of last month to the last Sunday of
# next month, and the other way round: glibc reads both as it should, over
# the turn of the year as well. Days counted from 0, whose transition times
# of -120 and 120 hours alone put now in daylight saving, 2 days from the
# change: near the year's end they count into the next year, the change of
# the next year's rules lands in this one, and the latest change still wins.
# Perpetual daylight saving: the end of the year's daylight saving (an hour
# after the new year, in daylight time) meets the next start (the new year,
# in standard time).
dated_rule_cases() {
    local month day last next
    month=$((10#$(date -u -d "@$now" +%m)))
    day=$((10#$(date -u -d "@$now" +%j) - 1))
    last=$(((month + 10) % 12 + 1))
    next=$((month % 12 + 1))
    as_date "TZ=XXX3YYY,M$last.1.0,M$next.5.0"
    as_zone YYY2 "TZ=XXX3YYY,M$last.1.0,M$next.5.0"
    as_date "TZ=XXX3YYY,M$next.5.0,M$last.1.0"
    as_zone XXX3 "TZ=XXX3YYY,M$next.5.0,M$last.1.0"
    dated "XXX-4YYY,$(((day + 3) % 365))/-120,$(((day + 25) % 365))" YYY-5
    dated "<+0530>-5:30<+0630>,$(((day + 340) % 365)),$(((day + 362) % 365))/120" '<+0630>-6:30'
    dated 'XXX3YYY,0/0,J365/25' YYY2
    dated 'XXX3YYY,J1/0,J365/25' YYY2
}
