#!/usr/bin/env bash
# Runs a quorvel executable whole under many TZ values and checks that it
# reads the local time that the system's own `date` reads at the same
# moment, in the same environment: the local time of a static executable
# must not depend on the C library it was linked against. A value that
# glibc reads by accident rather than by design (one that names no zone, a
# damaged file, daylight saving without rules) is compared with the answer
# docs/time-zones.md gives instead: glibc's may change with the date.
#
# Usage: zone_whole_test.sh PART EXE [RUNNER...]
# PART is one of
#   made      zones compiled with zic for the test, around the present moment
#   odd       a table of odd TZ values
#   system    another system zone (/etc/localtime) and another Universal in
#             the zone folder, in mount namespaces of the test's own
#   database  every zone file of the system's database, in three spellings
#   bad       broken zone files and things that are no zone file
#   instants  the cases built from the present, at the year's edges, and
#             reproductions of past faults at their instants, with the clock
#             faked (libfaketime: a dynamically linked executable only)
#   all       all of them but instants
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
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/../lib.sh"

case $part in
made | odd | system | database | bad | instants | all) ;;
# The system part runs these inside its namespaces.
in-system-etc | in-system-zone-folder) ;;
*)
    echo "unknown part: $part"
    exit 2
    ;;
esac
[[ $exe == /* ]] || exe=$PWD/$exe
# The system part runs this script again, from another working folder.
script=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")

# The system's zone folder, where the C library looks for names.
zoneinfo=/usr/share/zoneinfo
[ -e "$zoneinfo/Asia/Tokyo" ] || skip "no zone database in $zoneinfo (Debian package: tzdata)"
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
    if [ "$status" != 0 ] || [ -s "$work/err" ] ||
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

# --- The system's zones and odd TZ values ------------------------------------

# Every zone file of the database (the files that begin with the magic
# "TZif"; not the tables, the leap-second lists or tzdata.zi), as a name, as
# :name and as a path.
database_cases() {
    local name magic
    while IFS= read -r name; do
        magic=
        read -r -n 4 magic 2>/dev/null <"$zoneinfo/$name"
        [ "$magic" = TZif ] || continue
        as_date "TZ=$name"
        as_date "TZ=:$name"
        as_date "TZ=$zoneinfo/$name"
    done < <(cd "$zoneinfo" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    summary "every zone file of $zoneinfo"
}

# repeat COUNT TEXT: TEXT COUNT times.
repeat() {
    local out='' i
    for ((i = 0; i < $1; i++)); do out+=$2; done
    printf '%s' "$out"
}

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

# The empty TZ is the zone named Universal in TZDIR, or in the zone folder
# when TZDIR is unset or empty; without such a file, UTC. Here a Universal
# of its own, which is Tokyo, in a private TZDIR.
universal_cases() {
    mkdir -p "$work/universal"
    cp "$zoneinfo/Asia/Tokyo" "$work/universal/Universal"
    as_date TZ= "TZDIR=$work/universal"
    as_zone Asia/Tokyo TZ= "TZDIR=$work/universal"
    as_date TZ=Universal "TZDIR=$work/universal"
    as_date TZ=: "TZDIR=$work/universal"
    as_date "TZDIR=$work/universal"
    # No Universal in TZDIR: UTC.
    as_utc TZ= "TZDIR=$work/empty"
    as_utc TZ= "TZDIR=$work/tzdir"
    as_date TZ= TZDIR=
}

odd_value_cases() {
    # Unset (the system's /etc/localtime), empty (Universal in the zone
    # folder), a colon alone.
    as_date
    as_date TZ=
    as_date TZ=:
    # Names that look like rule strings but are zone files of the database.
    local tz
    for tz in EST5EDT CST6CDT MST7MDT PST8PDT GB-Eire NZ-CHAT W-SU EST MST HST UTC GMT0 \
        right/EST right/Etc/GMT-5 right/Asia/Tokyo posix/Asia/Tokyo localtime posixrules; do
        as_date "TZ=$tz"
    done
    # Relative paths: from the zone folder, not from the working folder.
    for tz in ./Asia/Tokyo ../zoneinfo/Asia/Tokyo Asia/../Asia/Tokyo :./Asia/Tokyo Asia//Tokyo; do
        as_date "TZ=$tz"
    done
    # Folders, and names that lead nowhere.
    for tz in Asia/ Asia .. . / :/ Europe/Berln europe/berlin; do
        as_utc "TZ=$tz"
    done
    # TZDIR: a folder of made zones, one of decoys, a link to the zone
    # folder, an empty one, a relative one, an empty value.
    mkdir -p "$work/empty" "$work/tzdir/Test"
    ln -s "$zoneinfo" "$work/linked"
    zic -d "$work/tzdir" - <<<'Zone Test/Chatham 12:45 - +1245' || fail "zic: Test/Chatham"
    as_date "TZDIR=$work/tzdir" TZ=Test/Chatham
    as_date "TZDIR=$work/tzdir" TZ=Asia/Tokyo
    as_date "TZDIR=$work/zoneinfo" TZ=Asia/Tokyo
    as_date "TZDIR=$work/linked" TZ=Asia/Tokyo
    as_date "TZDIR=$work/linked/" TZ=:Asia/Tokyo
    as_date "TZDIR=$work/linked/right" TZ=Asia/Tokyo
    as_utc "TZDIR=$work/empty" TZ=Asia/Tokyo
    as_us_rules EST5EDT "TZDIR=$work/empty" TZ=EST5EDT
    as_date TZDIR=Asia TZ=Tokyo
    as_date TZDIR= TZ=Asia/Tokyo
    universal_cases
    # Standard input closed, as cron and service managers may start a job:
    # the zone file then opens as file 0, which is a file like any other.
    guard=(sh -c 'exec "$@" 0<&-' closed-stdin)
    as_date TZ=Asia/Tokyo
    guard=()
    as_date "TZDIR=$work/tzdir"
    # Valid rule strings: names (three letters at least, or quoted),
    # offsets up to 24:59:59 and beyond (taken as 24 hours, 59 minutes, 59
    # seconds, as glibc has it), the three kinds of dates, transition times
    # from -167 to 167 hours, permanent daylight saving, and what an end
    # rule may be followed by.
    # shellcheck disable=SC2054 # the commas are the rule strings'
    local rules=(
        abc3 XXX3 XXX-3 XXX+3 XXX-25 XXX25 XXX24 XXX-24
        XXX24:59:59 XXX-24:59:59 XXX-24:59:60 XXX25:00 XXX3:60 XXX3:5:7 XXX03:05:07 XXX-0:00:01
        '<+0330>-3:30' '<-03>3' '<UTC+3>-3' '<A-B>5'
        EST5EDT,M3.2.0,M11.1.0 EST5EDT,M3.2.0/2,M11.1.0/2:00:00
        'EST5EDT,M3.2.0,M11.1.0x' 'XXX3YYY,J60,J300'
        'XXX3YYY,J365,J1' 'XXX3YYY,59,299'
        'XXX3YYY,M3.2.0/167,M11.1.0/-167'
        'XXX3YYY,M3.2.0/24:59:59,M11.1.0/-24:59:59'
        'XXX-12YYY-13,M1.1.0,M12.5.6' 'NZST-12NZDT,M9.5.0,M4.1.0/3' 'IST-2IDT,M3.4.4/26,M10.5.0'
        '<-03>3<-02>,M3.5.0/-2,M10.5.0/-1' 'XXX3YYY2,M3.2.0,M11.1.0' 'XXX3YYY-14,M3.2.0,M11.1.0'
        'xxx3' 'UTC0' 'UTC-0' 'GMT+0' 'UTC+24'
    )
    local rule
    for rule in "${rules[@]}"; do as_date "TZ=$rule"; done
    # A daylight-saving name without rules, or with nothing after the comma
    # (a form glibc looks for), with and without posixrules in TZDIR.
    for rule in XXX3YYY XXX5YYY XXX5YYY4 'XXX5YYY,'; do as_us_rules "$rule" "TZ=$rule"; done
    as_us_rules XXX5YYY 'TZ=XXX5YYY,' "TZDIR=$work/empty"
    as_us_rules XXX3YYY 'TZ=XXX3YYY' "TZDIR=$work/empty"
    # Not valid: names too short, unquoted or not closed, no offset, an end
    # rule missing, or one that is no rule (month 0 or 13, week 6, weekday
    # 7, day J0 or 366, a time beyond 167 hours), anything but an end rule
    # after the names, bytes outside ASCII letters and digits in names and
    # after them.
    # shellcheck disable=SC2054 # the commas are the rule strings'
    local invalid=(
        ab3 XXX '<>3' '<A>3' '<ABC' '<AB>3' 'XX3' 'X1Y3' ' EST5EDT' 'EST 5'
        $'EST5\tEDT' $'Asia/Tokyo\n' $'\xc3\x84\xc3\x96\xc3\x9c-2' $'<\xc3\x84\xc3\x96\xc3\x9c>-2'
        $'\xc4\xd6\xdc-2' $'<\xc4\xd6\xdc>-2' '<A B>3' '<A,B>3' '<+->3'
        EST5EDT,M3.2.0 'EST5EDT x' 'EST5EDT ' $'EST5EDT\n' $'EST5EDT\x7f' 'EST5EDT,M13.1.0,M11.1.0'
        'EST5EDT,M0.2.0,M11.1.0' 'EST5EDT,M3.6.0,M11.1.0' 'EST5EDT,M3.2.7,M11.1.0'
        'XXX3YYY,J0,J300' 'XXX3YYY,366,0' 'XXX3YYY,M3.2.0/168,M11.1.0' 'XXX3YYY,M3.2.0/-168,M11.1.0'
    )
    for rule in "${invalid[@]}"; do as_utc "TZ=$rule"; done
    dated_rule_cases
    # Over-long values: a name, a rule string's name and tail, paths of
    # thousands of characters within and beyond what a path may hold.
    local long_name
    long_name=$(repeat 5000 A)
    as_utc "TZ=$long_name"
    as_date "TZ=${long_name}3"
    as_date "TZ=<${long_name}>3"
    as_date "TZ=EST5EDT,M3.2.0,M11.1.0$long_name"
    as_date "TZ=$zoneinfo/$(repeat 1000 ./)Asia/Tokyo"
    as_date "TZ=:$(repeat 1500 ./)Asia/Tokyo"
    as_utc "TZ=$(repeat 2100 ./)Asia/Tokyo"
    as_date "TZ=$zoneinfo/$(repeat 100 Asia/../)Asia/Tokyo"
    as_date "TZDIR=$zoneinfo/$(repeat 1000 ./)" TZ=Asia/Tokyo
    as_utc "TZ=$(repeat 30000 :)"
    summary "odd TZ values"
}

# --- Another system zone -------------------------------------------------

# The system's zone and zone folder of the test's own, in user and mount
# namespaces (see with_system_zone): /etc/localtime is a made zone,
# Test/Summer, which is neither UTC nor any zone of the database; in the
# second, the zone folder is a copy of the system's whose Universal is
# Tokyo. The machine's own zone is often UTC, which alone cannot tell an
# empty TZ read as UTC from one read as /etc/localtime.
system_cases() {
    can_change_system_zone ||
        skip "no user and mount namespace here (unshare): another system zone cannot be tried"
    make_zones
    local zone=$work/zones/slim/Test/Summer
    mkdir -p "$work/system"
    cp -a "$zoneinfo" "$work/system/zoneinfo" || fail "cannot copy $zoneinfo"
    rm -f "$work/system/zoneinfo/Universal"
    cp "$zoneinfo/Asia/Tokyo" "$work/system/zoneinfo/Universal"
    local inside
    for inside in in-system-etc in-system-zone-folder; do
        local folder=
        [ "$inside" = in-system-zone-folder ] && folder=$work/system/zoneinfo
        check
        with_system_zone "$zone" "$folder" bash "$script" "$inside" "$exe" "${runner[@]}" ||
            fail "$inside: the cases in the namespace failed"
    done
}

# The zone that a made system zone must be, the same by every name but
# those that lead to /etc/localtime, and UTC by the others.
system_zone_is_made() {
    check
    { [ "$(date +%z)" != "$(TZ=UTC0 date +%z)" ] && [ "$(TZ=UTC date +%z)" = +0000 ]; } ||
        fail "the namespace's system zone: $(date), UTC: $(TZ=UTC date)"
}

# In the namespace with /etc/localtime a made zone.
in_system_etc_cases() {
    system_zone_is_made
    local zone
    zone=$(readlink /etc/localtime)
    mkdir -p "$work/empty"
    as_date
    as_zone "$zone"
    # The empty TZ is Universal in the zone folder, UTC: never the system's
    # zone.
    as_date TZ=
    as_utc TZ=
    as_utc TZ= TZDIR=
    as_utc TZ=Universal
    as_utc TZ= "TZDIR=$work/empty"
    local tz
    for tz in TZ=: TZ=localtime TZ=:localtime TZ=Universal TZ=UTC; do
        as_date "$tz"
    done
    as_utc TZ=Europe/Berln
    as_utc TZ=ab3
    as_date "TZDIR=$work/empty"
    as_zone "$zone" "TZDIR=$work/empty"
    as_utc "TZDIR=$work/empty" TZ=localtime
    summary "another /etc/localtime"
}

# In the namespace with the zone folder's Universal Tokyo as well.
in_system_zone_folder_cases() {
    system_zone_is_made
    local zone
    zone=$(readlink /etc/localtime)
    mkdir -p "$work/empty"
    as_date
    as_zone "$zone"
    as_date TZ=
    as_zone Asia/Tokyo TZ=
    as_zone Asia/Tokyo TZ= TZDIR=
    as_zone Asia/Tokyo TZ= "TZDIR=$zoneinfo"
    as_utc TZ= "TZDIR=$work/empty"
    local tz
    for tz in TZ=: TZ=Universal TZ=:Universal TZ=UTC TZ=Etc/UTC TZ=localtime TZ=Asia/Tokyo; do
        as_date "$tz"
    done
    summary "a zone folder whose Universal is Tokyo"
}

# --- Broken zone files ----------------------------------------------------

# broken NAME: a copy of the fat zone Test/Near (UTC+9:30 for two minutes
# from the start, then UTC-7; 64-bit data after the 32-bit data) to break,
# as $work/bad/NAME.
broken() {
    cp "$work/zones/fat/Test/Near" "$work/bad/$1"
    echo "$work/bad/$1"
}

# Damaged counts, magic and version in the 64-bit header (at offset v2) or
# both headers, and damaged data after them. A damaged file is UTC, which
# the cases compare with; glibc reads some of them on. The files that are
# still whole are compared with `date`.
damaged_header_cases() {
    local near=$work/zones/fat/Test/Near v2 f types
    v2=$(second_header "$near")
    types=$(($(be32_at "$near" $((v2 + timecnt))) * 9 + v2 + 44))
    f=$(broken magic) && putbyte "$f" 3 70 && as_utc "TZ=$f"
    f=$(broken magic2) && putbyte "$f" $((v2 + 3)) 70 && as_utc "TZ=$f"
    # Versions other than 2 to 4: read as version 2 (5), or as a 32-bit
    # file whose 64-bit data goes unread (1).
    f=$(broken version5) && putbyte "$f" 4 53 && putbyte "$f" $((v2 + 4)) 53 && as_date "TZ=$f"
    f=$(broken version1) && putbyte "$f" 4 49 && putbyte "$f" $((v2 + 4)) 49 && as_date "TZ=$f"
    local count value
    for count in timecnt typecnt charcnt leapcnt isstdcnt isutcnt; do
        for value in 0 1 255 256 1000 65535 2147483647 4294967295; do
            f=$(broken "$count-$value") && put32 "$f" $((v2 + ${!count})) "$value" || continue
            # Test/Near has no leap seconds: a count of 0 is the truth. Any
            # other changed count cuts the data short, or leaves bytes
            # (flag bytes, say, where the footer's newline should be).
            if [ "$count-$value" = leapcnt-0 ]; then
                as_date "TZ=$f"
            else
                as_utc "TZ=$f"
            fi
        done
    done
    # Counts of the 32-bit header far too large, the 64-bit data intact.
    f=$(broken v1-counts) && put32 "$f" $timecnt 2147483647 && put32 "$f" $charcnt 2147483647 &&
        as_utc "TZ=$f"
    # The transitions' type indexes past the types; an offset at the ends
    # of its range (whole); an abbreviation index past the characters; a
    # daylight flag other than 0 and 1.
    local last_index=$((types - 1))
    f=$(broken type-index) && putbyte "$f" "$last_index" 200 && as_utc "TZ=$f"
    f=$(broken type-index-4) && putbyte "$f" "$last_index" 4 && as_utc "TZ=$f"
    local type
    for type in 0 1 2 3; do
        for value in 2147483647 2147483648 4294967295 90000; do
            f=$(broken "offset-$type-$value") && put32 "$f" $((types + 6 * type)) "$value" &&
                as_date "TZ=$f"
        done
        f=$(broken "abbreviation-$type") && putbyte "$f" $((types + 6 * type + 5)) 255 &&
            as_utc "TZ=$f"
        f=$(broken "isdst-$type") && putbyte "$f" $((types + 6 * type + 4)) 7 && as_utc "TZ=$f"
    done
    # Transitions out of order: the first one moved past all the others.
    f=$(broken unordered) && put32 "$f" $((v2 + 44)) 2147483647 && put32 "$f" $((v2 + 48)) -1 &&
        as_utc "TZ=$f"
}

# Cut at lengths in and around each header, the data and the rule string.
truncated_cases() {
    local form f length v2 size
    for form in slim fat; do
        f=$work/zones/$form/Test/Near
        size=$(stat -c %s "$f")
        v2=$(second_header "$f")
        for length in 0 1 4 5 20 43 44 45 $((v2 - 1)) "$v2" $((v2 + 44)) $((v2 + 45)) \
            $(((v2 + size) / 2)) $((size - 12)) $((size - 2)) $((size - 1)); do
            head -c "$length" "$f" >"$work/bad/$form-$length"
            # Damaged, every one: UTC. Where the footer lacks only its
            # closing newline, glibc reads the rule that is left.
            as_utc "TZ=$work/bad/$form-$length"
        done
    done
}

# Files larger than any zone of the database: a valid zone of some 34,000
# bytes with thousands of transitions; a real one followed by a megabyte of
# zeros, or 300 copies of it end to end; a megabyte of zeros alone.
oversized_cases() {
    {
        local month
        for month in Jan Mar May Jul Sep Nov; do echo "Rule Big 1800 2037 - $month 1 0:00 1:00 D"; done
        for month in Feb Apr Jun Aug Oct Dec; do echo "Rule Big 1800 2037 - $month 1 0:00 0 S"; done
        echo 'Zone Test/Big 9:00 Big X%sX'
    } >"$work/bad/big.source"
    zic -b fat -d "$work/bad" "$work/bad/big.source" || fail "zic: Test/Big"
    as_date "TZ=$work/bad/Test/Big"
    local zone=$zoneinfo/Asia/Tokyo
    # Bytes after the footer make a file damaged, and one that fills the
    # reader's buffer cannot be known whole: UTC both, where glibc reads on.
    { cat "$zone" && head -c 1048576 /dev/zero; } >"$work/bad/padded"
    as_utc "TZ=$work/bad/padded"
    local i
    for ((i = 0; i < 300; i++)); do cat "$zone"; done >"$work/bad/repeated"
    as_utc "TZ=$work/bad/repeated"
    head -c 1048576 /dev/zero >"$work/bad/zeros"
    as_utc "TZ=$work/bad/zeros"
}

# A 32-bit-only file (version 1): the 32-bit data of Test/Near alone.
version1_case() {
    local near=$work/zones/fat/Test/Near
    head -c "$(second_header "$near")" "$near" >"$work/bad/version1-only"
    putbyte "$work/bad/version1-only" 4 0
    as_date "TZ=$work/bad/version1-only"
}

# A version 2+ file whose footer (a newline, the rule string, a newline)
# is missing, or is a newline alone: damaged, and UTC, as glibc has it.
missing_footer_cases() {
    local zone=$zoneinfo/Europe/Berlin rule
    rule=$(tail -n 1 "$zone")
    head -c -$((${#rule} + 2)) "$zone" >"$work/bad/no-footer"
    head -c -$((${#rule} + 1)) "$zone" >"$work/bad/newline-footer"
    local f
    for f in no-footer newline-footer; do as_utc "TZ=$work/bad/$f"; done
}

# Things that are no zone file at all.
not_a_file_cases() {
    ln -s "$work/nowhere" "$work/bad/dangling"
    ln -s loop "$work/bad/loop"
    mkdir -p "$work/bad/folder"
    local tz
    for tz in "$work/bad/dangling" "$work/bad/loop" "$work/bad/folder" "$work/bad/folder/" \
        "$zoneinfo" "$zoneinfo/" /dev/zero /dev/null /dev/full /proc/self/mem /proc/self/environ \
        /etc/passwd "$zoneinfo/tzdata.zi" "$zoneinfo/zone.tab" "$zoneinfo/leapseconds"; do
        as_utc "TZ=$tz"
        as_utc "TZ=:$tz"
    done
    # An unreadable file. The superuser reads any file, so as root the case
    # runs as nobody, who may pass through the folders but not read it, with
    # a copy of the executable nobody may run (the original may lie in a
    # folder of root's alone).
    cp "$work/zones/fat/Test/Near" "$work/bad/unreadable"
    chmod 000 "$work/bad/unreadable"
    if [ "$(id -u)" != 0 ]; then
        as_utc "TZ=$work/bad/unreadable"
    elif [ -z "$no_nobody" ]; then
        chmod 711 "$work" "$work/bad"
        local own_exe=$exe
        exe=$work/bad/quorvel
        install -m 755 "$own_exe" "$exe"
        wrap=("${nobody[@]}")
        as_utc "TZ=$work/bad/unreadable"
        wrap=()
        exe=$own_exe
    else
        echo "$no_nobody: the unreadable file is left out"
    fi
}

# As root, the unreadable file is read as nobody, through setpriv: checked
# before any case runs, so that a missing or failing tool is reported as
# such and cannot throw away failures already counted. In a user namespace
# that maps root alone there is no nobody, and the run outside it has the
# case: no_nobody says so.
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
no_nobody=
check_nobody() {
    [ "$(id -u)" = 0 ] || return 0
    if ! awk '$1 <= 65534 && 65534 < $1 + $3 { found = 1 } END { exit !found }' /proc/self/uid_map; then
        no_nobody="no user but root here (a user namespace)"
        return 0
    fi
    need "Debian package: util-linux" setpriv
    local said
    said=$("${nobody[@]}" true 2>&1) || skip "${nobody[*]} true failed, so the unreadable file cannot be tried: $said"
}

bad_cases() {
    make_zones
    mkdir -p "$work/bad"
    guard=(timeout 20)
    truncated_cases
    damaged_header_cases
    oversized_cases
    version1_case
    missing_footer_cases
    not_a_file_cases
    guard=()
    summary "broken zone files"
}

odd_cases() { odd_value_cases; }

# --- Chosen instants, the clock faked ---------------------------------------

# at_instant DATE: from here on, `date` and the executable (through the
# shims of instants_cases) see the clock stopped at DATE, in UTC; so does
# the construction of the cases, through now.
at_instant() {
    now=$(date -u -d "$1" +%s)
    export FAKETIME=$now FAKETIME_FMT=%s FAKETIME_DONT_FAKE_MONOTONIC=1
    echo "at $1 UTC:"
    # Both see it: else each case would compare the real clock with itself.
    check
    [ "$(date -u '+%Y-%m-%d %H:%M:%S')" = "$(date -u -d "@$now" '+%Y-%m-%d %H:%M:%S')" ] ||
        fail "the clock of date is not faked: $(date -u)"
    as_utc TZ=UTC0
}

# The cases built from the present, at instants around the turns of a
# common and a leap year and away from them: they hold at every instant of
# the year.
year_edge_cases() {
    local instant
    for instant in '2026-07-01 12:00:00' '2026-12-29 12:00:00' '2026-12-31 21:30:00' \
        '2026-12-31 23:59:59' '2027-01-01 00:00:00' '2027-01-01 02:30:00' '2027-01-03 12:00:00' \
        '2027-01-31 12:00:00' '2027-12-01 12:00:00' '2027-12-02 12:00:00' '2028-02-29 12:00:00' \
        '2028-12-31 23:30:00' '2029-01-01 00:30:00'; do
        at_instant "$instant"
        made_cases
        dated_rule_cases
        summary "rule strings built from the present"
    done
}

# Faults of earlier versions, at the instants where they showed, with the
# answer glibc gives and the one the case is known to have.
reproduction_cases() {
    # The latest change lies two years back (2000-01-07, from the rules of
    # 1999): daylight saving, 08:00.
    at_instant '2001-01-02 12:00:00'
    as_date 'TZ=XXX5YYY,J365/167,J365/100'
    as_zone YYY4 'TZ=XXX5YYY,J365/167,J365/100'
    # Daylight saving that lasts a year or more is in force all year.
    local instant rule
    for instant in '2026-07-01 12:00:00' '2027-02-01 12:00:00'; do
        at_instant "$instant"
        for rule in XST5XDT,0/0,J365/25 XST5XDT,0/0,J365/26 XST5XDT,0/0,J365/48; do
            as_date "TZ=$rule"
            as_zone XDT4 "TZ=$rule"
        done
        as_date TZ=EST5EDT,0,365/75
        as_zone EDT4 TZ=EST5EDT,0,365/75
    done
    # A change time at face value: 1:99 is 02:39.
    at_instant '2026-03-08 07:38:59'
    as_date 'TZ=EST5EDT,M3.2.0/1:99,M11.1.0'
    as_zone EST5 'TZ=EST5EDT,M3.2.0/1:99,M11.1.0'
    at_instant '2026-03-08 07:39:00'
    as_date 'TZ=EST5EDT,M3.2.0/1:99,M11.1.0'
    as_zone EDT4 'TZ=EST5EDT,M3.2.0/1:99,M11.1.0'
    # A lone comma: no rules, so the US rules, on either side of their
    # changes of 2026 (02:00 local time), with and without a zone folder
    # that holds posixrules.
    local row zone
    mkdir -p "$work/empty"
    for row in '2026-03-08 06:59:59 XXX5' '2026-03-08 07:00:00 YYY4' \
        '2026-07-01 12:00:00 YYY4' '2026-11-01 05:59:59 YYY4' '2026-11-01 06:00:00 XXX5'; do
        zone=${row##* }
        at_instant "${row% *}"
        as_date 'TZ=XXX5YYY,'
        as_zone "$zone" 'TZ=XXX5YYY,'
        as_zone "$zone" 'TZ=XXX5YYY,' "TZDIR=$work/empty"
    done
    summary "reproductions at their instants"
}

instants_cases() {
    ((${#runner[@]} == 0)) || skip "the clock cannot be faked for an executable run by ${runner[*]}"
    # Its own clock is stopped at each instant, through this shell's
    # environment, which the libfaketime of a clock moved for every process
    # (this shell's too) would read back: not run then, nor counted.
    if clock_moved; then
        echo "the clock is moved for every process (FAKETIME=$FAKETIME): the instants cannot be set"
        exit 77
    fi
    need_faketime
    local shims=$work/shims
    mkdir -p "$shims"
    faked_executable "$shims/date" "$(command -v date)"
    faked_executable "$shims/quorvel" "$exe"
    exe=$shims/quorvel
    PATH=$shims:$PATH
    year_edge_cases
    reproduction_cases
    unset FAKETIME FAKETIME_FMT FAKETIME_DONT_FAKE_MONOTONIC
}

case $part in bad | all) check_nobody ;; esac
plant_decoys
case $part in
in-system-etc) in_system_etc_cases ;;
in-system-zone-folder) in_system_zone_folder_cases ;;
*)
    for section in made odd system bad database instants; do
        [ "$part" = "$section" ] || { [ "$part" = all ] && [ "$section" != instants ]; } || continue
        "${section}_cases"
    done
    ;;
esac

finish "$(basename "$exe") $part"
