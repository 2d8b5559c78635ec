#!/usr/bin/env bash
# The zone reading of a quorvel executable where the zone database is
# missing: a zone name must still show what `TZ=NAME date` shows with the
# database, first with a private, empty TZDIR, then in a mount namespace
# where /usr/share/zoneinfo is an empty folder and /etc/localtime leads
# nowhere, as in a container without tzdata (there the names are compared
# with a copy of the database). An unset TZ and a name that is no zone are
# UTC there; a zone file that exists still wins over the built-in zone, and
# a damaged one is still UTC. See zone_whole.sh.
# Usage: zone_table_test.sh EXE [RUNNER...]
#        zone_table_test.sh --year-start EXE
# A sample of the names runs; QUORVEL_ZONES=all runs every name.
# --year-start runs every name instead, with an empty TZDIR and the clock of
# a dynamically linked executable stopped (libfaketime) in the first hours
# of the built-in table's release year: on 1 January from 00:00 at UTC+14,
# the easternmost zone, and at 20:00 UTC the evening before, where the
# documents say what Australia/Sydney shows.
#
# The built-in table holds one tzdata release, and the machine's database
# may be another. tools/make-zone-table.py says, name by name, whether the
# machine's rules from the table's start on are the built-in ones
# (--compare). Where they are, the executable must show `date`'s minute;
# where they are not, the minute alone may differ, and such cases are
# counted apart. A crash, a status other than 0, a line of another form, a
# file that no longer wins and a damaged one that is no longer UTC fail
# whatever the releases.
# In the namespace the script runs itself again as
#   zone_table_test.sh --inside DATABASE NAMES COMPARISON EXE [RUNNER...]
set -u
inside=
year_start=
case ${1:-} in
--inside)
    database_hidden=true
    inside=$2
    names=$3
    comparison=$4
    shift 4
    ;;
--year-start)
    year_start=true
    shift
    ;;
esac
script=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")
sources=$(dirname "$script")/../..
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

# The names of the database: every file that begins with TZif but for the
# posix/ and right/ copies, localtime and posixrules, as
# tools/make-zone-table.py takes them.
zone_names() {
    (cd "$zoneinfo" && find . \( -path ./posix -o -path ./right \) -prune -o \
        \( -type f -o -type l \) -print) | sed 's|^\./||' | LC_ALL=C sort |
        while IFS= read -r name; do
            case $name in localtime | posixrules) continue ;; esac
            [ "$(head -c 4 "$zoneinfo/$name" 2>/dev/null)" = TZif ] && printf '%s\n' "$name"
        done
}

# A sample: every seventh name, and zones with half-hour and quarter-hour
# offsets, southern summers, an announced change, and backward names.
sample_names() {
    awk 'NR % 7 == 1' "$1"
    printf '%s\n' Europe/Berlin America/St_Johns Asia/Kolkata Asia/Kathmandu \
        Australia/Lord_Howe Pacific/Chatham America/Sao_Paulo Asia/Gaza Africa/Casablanca \
        US/Eastern GB Etc/GMT+5 EST5EDT UTC | grep -xF -f "$1"
}

# compare_releases: the script's word, name by name, on the machine's
# database against the built-in table, in $work/comparison, and the
# releases of both.
compare_releases() {
    need "Debian package: python3" python3
    python3 "$sources/tools/make-zone-table.py" "$zoneinfo" \
        --compare "$sources/zone-table/zone_table_data.cpp" >"$work/comparison" 2>"$work/compare.err" ||
        skip "tools/make-zone-table.py cannot read $zoneinfo: $(cat "$work/compare.err")"
    read -r _ table_release table_start < <(grep '^table ' "$work/comparison")
    read -r _ database_release < <(grep '^folder ' "$work/comparison")
    check
    [ -n "${table_start:-}" ] && [ -n "${database_release:-}" ] ||
        fail "tools/make-zone-table.py --compare wrote: $(head -3 "$work/comparison")"
    # One release must give one table: not a name of another entry.
    check
    if [ "$table_release" = "$database_release" ] && grep -q '^other ' "$work/comparison"; then
        fail "the machine's database is tzdata $database_release, the table's release, yet" \
            "these names' entries differ: $(grep '^other ' "$work/comparison" | head -5 | tr '\n' ' ')"
    fi
}

# other_rules[NAME] is set for each name whose built-in rules are not the
# machine's, from the script's word in the file COMPARISON.
declare -A other_rules=()
read_comparison() {
    local word name
    while read -r word name; do
        [ "$word" = other ] && other_rules[$name]=1
    done <"$1"
}

# Cases whose minute came from the other release: counted, a few shown.
forgiven=0
forgive() {
    forgiven=$((forgiven + 1))
    ((forgiven <= 5)) && echo "another release: $1: $2"
}

# as_built_in NAME ZONE ENV...: the executable, in the environment ENV,
# shows what `TZ=ZONE date` shows, ZONE being the database's file of NAME;
# where the built-in table holds other rules for NAME, its minute alone may
# differ.
as_built_in() {
    local name=$1
    shift
    [ -n "${other_rules[$name]:-}" ] && minute_may_differ=true
    as_zone "$@"
    minute_may_differ=
}

# An empty TZDIR, and the files that win over the built-in zones.
empty_tzdir_cases() {
    local name
    while IFS= read -r name; do
        as_built_in "$name" "$name" "TZDIR=$work/empty" "TZ=$name"
    done <"$work/names"
    as_built_in Europe/Berlin Europe/Berlin "TZDIR=$work/empty" TZ=:Europe/Berlin
    as_utc "TZDIR=$work/empty" TZ=Europe/Berln
    as_utc "TZDIR=$work/empty" TZ=Europe
    as_utc "TZ=$work/empty/Europe/Berlin"
    # Tokyo's file under Berlin's name is read as it is; a damaged file is
    # UTC, never taken for the built-in zone of its name.
    mkdir -p "$work/tzdir/Europe" "$work/tzdir/Asia"
    cp "$zoneinfo/Asia/Tokyo" "$work/tzdir/Europe/Berlin"
    printf 'TZif2 and nothing more\n' >"$work/tzdir/Asia/Kolkata"
    as_zone Asia/Tokyo "TZDIR=$work/tzdir" TZ=Europe/Berlin
    as_utc "TZDIR=$work/tzdir" TZ=Asia/Kolkata
    summary "an empty TZDIR"
}

# The database hidden in a namespace, the names compared with a copy.
# Where no namespace can be made, the test is skipped once the cases above
# have passed.
hidden_database_cases() {
    if ! can_change_system_zone; then
        ((failures == 0)) || return
        skip "no user and mount namespace here (unshare): the database cannot be hidden"
    fi
    # Owners are not kept: see zone_system_test.sh.
    cp -R "$zoneinfo" "$work/database" || fail "cannot copy $zoneinfo"
    check
    with_system_zone "$work/nowhere/localtime" "$work/empty" bash "$script" --inside \
        "$work/database" "$work/names" "$comparison" "$exe" "${runner[@]}" ||
        fail "the cases without a zone database failed"
}

# Inside the namespace: no database and no system zone.
no_database_cases() {
    check
    [ -z "$(ls -A "$zoneinfo")" ] || fail "the namespace's $zoneinfo is not empty"
    check
    [ -e /etc/localtime ] && fail "the namespace's /etc/localtime leads somewhere"
    as_utc
    as_utc TZ=Europe/Berln
    local name
    while IFS= read -r name; do
        as_built_in "$name" "$inside/$name" "TZ=$name"
    done <"$names"
    summary "no zone database"
}

# at_moment EPOCH NAME: with an empty TZDIR and the executable's clock
# stopped at EPOCH, it shows the minute `date` shows for NAME then (where
# the built-in rules are not the machine's, a minute).
at_moment() {
    local epoch=$1 name=$2 want got status label
    local line_of='^Now\(([01][0-9]|2[0-3]):[0-5][0-9]\) is not between Start-Time\(00:00\) and End-Time\(00:00\)\.$'
    want=$(TZ=$name date -d "@$epoch" +%H:%M)
    got=$(TZDIR=$work/empty TZ=$name fake_clock "$epoch" "$exe" 00:00 00:00 2>"$work/err")
    status=$?
    check
    label="TZ=$name at @$epoch"
    if [ "$status" = 0 ] && ! [ -s "$work/err" ] && [[ $got =~ $line_of ]] &&
        [ -n "${other_rules[$name]:-}" ] && [ "${got:4:5}" != "$want" ]; then
        forgive "$label" "date shows $want, the executable ${got:4:5}"
    elif [ "$status" != 0 ] || [ -s "$work/err" ] ||
        [ "$got" != "Now($want) is not between Start-Time(00:00) and End-Time(00:00)." ]; then
        disagree "$label" "date shows $want; status $status, wrote: $got$(cat "$work/err")"
    fi
}

# The table's first minute, 20:00 UTC the evening before the release year
# and the last minute of that year in UTC, for every name; and the start
# and the example that docs/time-zones.md gives.
year_start_cases() {
    need_faketime
    [ "$(TZ=UTC0 fake_clock 946684800 "$exe" 00:00 00:00)" = \
        'Now(00:00) is not between Start-Time(00:00) and End-Time(00:00).' ] ||
        skip "libfaketime does not reach $exe (a static executable?): its clock cannot be moved"
    local moment name
    for moment in "$table_start" $((table_start + 10 * 3600)) $((table_start + 14 * 3600 - 60)); do
        while IFS= read -r name; do
            at_moment "$moment" "$name"
        done <"$work/all"
    done
    summary "the first hours of the release year"
    documented_year_start
}

# docs/time-zones.md: "00:00 at UTC+14 (HH:MM UTC on DAY MONTH YEAR)",
# the table's start, and "before: at HH:MM UTC on DAY MONTH YEAR, `ZONE`
# shows HH:MM", an example in its first hours.
documented_year_start() {
    local page start example zone shown moment got
    page=$(tr '\n' ' ' <"$sources/docs/time-zones.md" | tr -s ' ')
    start=$(sed -n 's/.*00:00 at UTC+14 (\([0-9:]*\) UTC on \([^)]*\)).*/\2 \1 UTC/p' <<<"$page")
    check
    [ "$(date -u -d "$start" +%s 2>/dev/null)" = "$table_start" ] ||
        fail "docs/time-zones.md puts the table's start at '$start', the table at @$table_start"
    IFS='|' read -r example zone shown < <(sed -n \
        's/.*before: at \([0-9:]*\) UTC on \([^,]*\), `\([^`]*\)` shows \([0-9:]*\).*/\2 \1 UTC|\3|\4/p' <<<"$page")
    moment=$(date -u -d "$example" +%s 2>/dev/null)
    check
    if [ -z "$moment" ] || ((moment < table_start || moment >= table_start + 14 * 3600)); then
        fail "docs/time-zones.md gives no example in the table's first hours: '$example'"
        return
    fi
    got=$(TZDIR=$work/empty TZ=$zone fake_clock "$moment" "$exe" 00:00 00:00)
    [ "${got:4:5}" = "$shown" ] ||
        fail "at $example TZ=$zone shows ${got:4:5}, docs/time-zones.md says $shown"
}

mkdir -p "$work/empty"
if [ -n "$inside" ]; then
    read_comparison "$comparison"
    no_database_cases
else
    [ -e "$zoneinfo/tzdata.zi" ] ||
        skip "no tzdata.zi in $zoneinfo to name its release (Debian package: tzdata)"
    compare_releases
    comparison=$work/comparison
    read_comparison "$comparison"
    zone_names >"$work/all"
    check
    [ "$(wc -l <"$work/all")" -gt 400 ] || fail "only $(wc -l <"$work/all") zone names in $zoneinfo"
    if [ -n "$year_start" ]; then
        year_start_cases
    else
        if [ "${QUORVEL_ZONES:-}" = all ]; then
            cp "$work/all" "$work/names"
        else
            sample_names "$work/all" | LC_ALL=C sort -u >"$work/names"
        fi
        empty_tzdir_cases
        hidden_database_cases
    fi
    echo "the built-in table is tzdata $table_release, this machine's database $database_release:" \
        "$(grep -c '^other ' "$comparison") name(s) with other rules; $forgiven case(s) showed" \
        "another minute, not counted as failures"
fi
finish "the built-in zones"
