#!/usr/bin/env bash
# Makes the files and folders that the TZ values of tz_values.tsv name, under
# FOLDER, so that the whole-program zone tests and the oracle test read the
# very same bytes. Each PART is made on its own (all of them by default):
#   folders  TZDIR folders: empty, decoys, linked, with-NAME (one zone
#            each), and cwd, a working folder that holds decoys
#   zones    zones compiled with zic around the present moment, in slim and
#            fat files, without and with leap seconds
#   bad      zone files cut short, damaged or oversized, and things that are
#            no zone file (made from zones)
# The zones are relative to `date +%s`: a faked clock makes them for another
# moment.
# Usage: tz_fixtures.sh FOLDER [PART...]
set -u
PATH=$PATH:/usr/sbin:/sbin
fixtures=$1
shift
zoneinfo=/usr/share/zoneinfo
problems=0

problem() {
    echo "tz_fixtures.sh: $*" >&2
    problems=$((problems + 1))
}

# be32, put32, putbyte, header, second_header and the offsets of the counts.
# shellcheck source=tests/zones/tzif_bytes.sh
. "$(dirname "${BASH_SOURCE[0]}")/tzif_bytes.sh"

# daylight FILE OFFSET NAME: a version 2 zone file without transitions whose
# one type is daylight saving, OFFSET seconds east of UTC, named NAME: what
# glibc reads as daylight saving for ever.
daylight() {
    local part
    {
        for part in 1 2; do
            header 2 0 0 0 0 1 $((${#3} + 1))
            be32 "$2"
            printf '\1\0%s\0' "$3"
        done
        printf '\n\n'
    } >"$1"
}

# --- folders ------------------------------------------------------------------

# with-NAME holds the one file NAME (the documents' examples describe each),
# decoys a zone named Asia/Tokyo that is far from Tokyo, linked the zone
# folder under another name; cwd is a working folder with decoys, so that a
# relative name opened from there instead of from the zone folder shows;
# daylight holds zones that are daylight saving for ever.
make_folders() {
    local berlin=$zoneinfo/Europe/Berlin tokyo=$zoneinfo/Asia/Tokyo
    mkdir -p "$fixtures"/{empty,decoys/Asia,cwd/Asia,daylight} "$fixtures"/with-{Universal,Summer,Cut,Open,Tail,Big,Chatham}
    echo 'Zone Decoy -11:11 - DEC' >"$fixtures/decoys/source"
    zic -d "$fixtures/decoys" "$fixtures/decoys/source" || problem "zic: the decoy"
    local decoy
    for decoy in decoys/Asia/Tokyo cwd/Asia/Tokyo cwd/EST5EDT; do
        cp "$fixtures/decoys/Decoy" "$fixtures/$decoy" || problem "the decoy $decoy"
    done
    ln -sfn "$zoneinfo" "$fixtures/linked"
    cp "$tokyo" "$fixtures/with-Universal/Universal" || problem "Universal"
    printf 'Zone Summer 2:00 1:00 XDT 2300\n 1:00 - XST\n' >"$fixtures/with-Summer/summer.zi"
    zic -d "$fixtures/with-Summer" "$fixtures/with-Summer/summer.zi" || problem "zic: Summer"
    zic -d "$fixtures/with-Chatham" - <<<'Zone Test/Chatham 12:45 - +1245' || problem "zic: Test/Chatham"
    # Berlin's file without its footer (the newline, the rule, the newline),
    # without its last newline, and followed by a zero byte; Tokyo's padded
    # with zeros to 64 KiB, a size no zone file reaches.
    head -c -"$(($(tail -n 1 "$berlin" | wc -c) + 1))" "$berlin" >"$fixtures/with-Cut/Cut"
    head -c -1 "$berlin" >"$fixtures/with-Open/Open"
    { cat "$berlin" && printf '\0'; } >"$fixtures/with-Tail/Tail"
    { cat "$tokyo" && head -c 65536 /dev/zero; } | head -c 65536 >"$fixtures/with-Big/Big"
    daylight "$fixtures/daylight/YYY2" -7200 YYY
    daylight "$fixtures/daylight/XDT4" -14400 XDT
    daylight "$fixtures/daylight/EDT4" -14400 EDT
}

# --- zones: made around the present ---------------------------------------------

now=$(date +%s)

# utc_until SECONDS: the instant SECONDS since the epoch as zic's UNTIL field.
utc_until() { date -u -d "@$1" '+%Y %b %d %H:%M:%Su'; }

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

# The zone folders: slim and fat files, without and with leap seconds (50,
# the most zic writes, inserted or dropped). glibc applies the rule string
# at the end of a file with leap seconds to the clock without them, so the
# rules that run for ever are also written out year by year to 2101, as
# transitions in every-change-leap and every-change-negative-leap, which it
# reads right.
make_zones() {
    local zones=$fixtures/zones form
    rm -rf "$zones"
    mkdir -p "$zones"
    write_zone_sources >"$zones/source"
    write_leaps + 50 >"$zones/leaps"
    write_leaps - 50 >"$zones/negative_leaps"
    for form in slim fat; do
        zic -b "$form" -d "$zones/$form" "$zones/source" || problem "zic -b $form"
        zic -b "$form" -L "$zones/leaps" -d "$zones/$form-leap" "$zones/source" ||
            problem "zic -b $form -L"
        zic -b "$form" -L "$zones/negative_leaps" -d "$zones/$form-negative-leap" \
            "$zones/source" || problem "zic -b $form -L, negative leap seconds"
    done
    sed 's/ min max / 1900 2101 /' "$zones/source" >"$zones/every-change.source"
    zic -b fat -L "$zones/leaps" -d "$zones/every-change-leap" "$zones/every-change.source" ||
        problem "zic -L, every change"
    zic -b fat -L "$zones/negative_leaps" -d "$zones/every-change-negative-leap" \
        "$zones/every-change.source" || problem "zic -L, every change, negative leap seconds"
    write_footer_only "$zones/footer-only"
}

# --- bad: broken zone files ---------------------------------------------------------

# broken NAME: a copy of the fat zone Test/Near (UTC+9:30 for two minutes
# from the start, then UTC-7; 64-bit data after the 32-bit data) to break,
# as bad/NAME.
broken() {
    cp "$fixtures/zones/fat/Test/Near" "$fixtures/bad/$1"
    echo "$fixtures/bad/$1"
}

# Damaged counts, magic and version in the 64-bit header (at offset v2) or
# both headers, and damaged data after them.
make_damaged_headers() {
    local near=$fixtures/zones/fat/Test/Near v2 f types
    v2=$(second_header "$near")
    types=$(($(be32_at "$near" $((v2 + timecnt))) * 9 + v2 + 44))
    f=$(broken magic) && putbyte "$f" 3 70
    f=$(broken magic2) && putbyte "$f" $((v2 + 3)) 70
    # Versions other than 2 to 4: read as version 2 (5), or as a 32-bit
    # file whose 64-bit data goes unread (1).
    f=$(broken version5) && putbyte "$f" 4 53 && putbyte "$f" $((v2 + 4)) 53
    f=$(broken version1) && putbyte "$f" 4 49 && putbyte "$f" $((v2 + 4)) 49
    local count value
    for count in timecnt typecnt charcnt leapcnt isstdcnt isutcnt; do
        for value in 0 1 255 256 1000 65535 2147483647 4294967295; do
            f=$(broken "$count-$value") && put32 "$f" $((v2 + ${!count})) "$value"
        done
    done
    # Counts of the 32-bit header far too large, the 64-bit data intact.
    f=$(broken v1-counts) && put32 "$f" $timecnt 2147483647 && put32 "$f" $charcnt 2147483647
    # The transitions' type indexes past the types; an offset at the ends
    # of its range; an abbreviation index past the characters; a daylight
    # flag other than 0 and 1.
    local last_index=$((types - 1)) type
    f=$(broken type-index) && putbyte "$f" "$last_index" 200
    f=$(broken type-index-4) && putbyte "$f" "$last_index" 4
    for type in 0 1 2 3; do
        for value in 2147483647 2147483648 4294967295 90000; do
            f=$(broken "offset-$type-$value") && put32 "$f" $((types + 6 * type)) "$value"
        done
        f=$(broken "abbreviation-$type") && putbyte "$f" $((types + 6 * type + 5)) 255
        f=$(broken "isdst-$type") && putbyte "$f" $((types + 6 * type + 4)) 7
    done
    # Transitions out of order: the first one moved past all the others.
    f=$(broken unordered) && put32 "$f" $((v2 + 44)) 2147483647 && put32 "$f" $((v2 + 48)) -1
}

# Cut at lengths in and around each header, the data and the rule string:
# FORM-cut-WHERE, WHERE a length, or one named after the 64-bit header (v2),
# the middle of its data or the end of the file.
make_truncated() {
    local form f v2 size where length
    for form in slim fat; do
        f=$fixtures/zones/$form/Test/Near
        size=$(stat -c %s "$f")
        v2=$(second_header "$f")
        for where in 0 1 4 5 20 43 44 45 v2-1 v2 v2+44 v2+45 middle end-12 end-2 end-1; do
            case $where in
            v2) length=$v2 ;;
            v2+*) length=$((v2 + ${where#v2+})) ;;
            v2-*) length=$((v2 - ${where#v2-})) ;;
            middle) length=$(((v2 + size) / 2)) ;;
            end-*) length=$((size - ${where#end-})) ;;
            *) length=$where ;;
            esac
            head -c "$length" "$f" >"$fixtures/bad/$form-cut-$where"
        done
    done
}

# Files larger than any zone of the database: a valid zone of some 34,000
# bytes with thousands of transitions; a real one followed by a megabyte of
# zeros, or 300 copies of it end to end; a megabyte of zeros alone.
make_oversized() {
    local month bad=$fixtures/bad zone=$zoneinfo/Asia/Tokyo i
    {
        for month in Jan Mar May Jul Sep Nov; do echo "Rule Big 1800 2037 - $month 1 0:00 1:00 D"; done
        for month in Feb Apr Jun Aug Oct Dec; do echo "Rule Big 1800 2037 - $month 1 0:00 0 S"; done
        echo 'Zone Test/Big 9:00 Big X%sX'
    } >"$bad/big.source"
    zic -b fat -d "$bad" "$bad/big.source" || problem "zic: Test/Big"
    { cat "$zone" && head -c 1048576 /dev/zero; } >"$bad/padded"
    for ((i = 0; i < 300; i++)); do cat "$zone"; done >"$bad/repeated"
    head -c 1048576 /dev/zero >"$bad/zeros"
}

# A 32-bit-only file (version 1): the 32-bit data of Test/Near alone. A
# version 2+ file whose footer (a newline, the rule string, a newline) is
# missing, or is a newline alone. Links that lead nowhere, and a folder.
make_other_bad() {
    local near=$fixtures/zones/fat/Test/Near bad=$fixtures/bad zone=$zoneinfo/Europe/Berlin rule
    head -c "$(second_header "$near")" "$near" >"$bad/version1-only"
    putbyte "$bad/version1-only" 4 0
    rule=$(tail -n 1 "$zone")
    head -c -$((${#rule} + 2)) "$zone" >"$bad/no-footer"
    head -c -$((${#rule} + 1)) "$zone" >"$bad/newline-footer"
    ln -sfn "$fixtures/nowhere" "$bad/dangling"
    ln -sfn loop "$bad/loop"
    mkdir -p "$bad/folder"
}

make_bad() {
    [ -e "$fixtures/zones/fat/Test/Near" ] || make_zones
    rm -rf "$fixtures/bad"
    mkdir -p "$fixtures/bad"
    make_truncated
    make_damaged_headers
    make_oversized
    make_other_bad
}

(($#)) || set -- folders zones bad
mkdir -p "$fixtures" || exit 1
for part; do
    case $part in
    folders) make_folders ;;
    zones) make_zones ;;
    bad) make_bad ;;
    *) problem "no such part: $part" ;;
    esac
done
((problems == 0))
