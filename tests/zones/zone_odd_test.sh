#!/usr/bin/env bash
# The zone reading of a quorvel executable against `date` (or against the
# documented answer), for odd TZ and TZDIR values: names of the database
# that look like rule strings, relative paths, folders, TZDIR of every
# kind, the empty TZ, rule strings valid and not, rule strings built from
# the present, and values far too long. See zone_whole.sh.
# Usage: zone_odd_test.sh EXE [RUNNER...]
set -u
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

# repeat COUNT TEXT: TEXT COUNT times.
repeat() {
    local out='' i
    for ((i = 0; i < $1; i++)); do out+=$2; done
    printf '%s' "$out"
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
    # A zone name without its file under TZDIR is the built-in zone of that
    # name, never the system folder's file; glibc shows UTC.
    as_zone Asia/Tokyo "TZDIR=$work/tzdir" TZ=Asia/Tokyo
    as_date "TZDIR=$work/zoneinfo" TZ=Asia/Tokyo
    as_date "TZDIR=$work/linked" TZ=Asia/Tokyo
    as_date "TZDIR=$work/linked/" TZ=:Asia/Tokyo
    as_date "TZDIR=$work/linked/right" TZ=Asia/Tokyo
    as_zone Asia/Tokyo "TZDIR=$work/empty" TZ=Asia/Tokyo
    as_zone EST5EDT "TZDIR=$work/empty" TZ=EST5EDT
    as_utc "TZDIR=$work/empty" TZ=Asia/Tokio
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

plant_decoys
odd_value_cases
finish "$(basename "$exe") odd"
