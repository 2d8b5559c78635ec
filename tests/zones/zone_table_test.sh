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
# A sample of the names runs; QUORVEL_ZONES=all runs every name.
#
# The built-in table holds one tzdata release. Where the machine's database
# is of another, a name whose rules changed since may differ: such cases
# are reported and counted apart, not as failures.
# In the namespace the script runs itself again as
#   zone_table_test.sh --inside DATABASE NAMES RELEASE EXE [RUNNER...]
set -u
inside=
if [ "${1:-}" = --inside ]; then
    database_hidden=true
    inside=$2
    names=$3
    database_release=$4
    shift 4
fi
script=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")
table_source=$(dirname "$script")/../../zone-table/zone_table_data.cpp
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

# The release of the built-in table, from the first line of its source.
table_release=$(sed -n '1s/^.* from tzdata \([0-9a-z]*\):.*$/\1/p' "$table_source")
[ -n "$table_release" ] || {
    fail "$table_source names no tzdata release"
    finish "no zone database"
    exit
}

# A case where the releases differ is a difference, not a failure.
differences=0
if [ -z "$inside" ]; then
    database_release=$(sed -n '1s/^# version //p' "$zoneinfo/tzdata.zi" 2>/dev/null)
fi
if [ "$table_release" != "$database_release" ]; then
    disagree() {
        differences=$((differences + 1))
        ((differences <= 5)) && echo "differs: $1: $2"
    }
fi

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

# An empty TZDIR, and the files that win over the built-in zones.
empty_tzdir_cases() {
    local name
    while IFS= read -r name; do
        as_zone "$name" "TZDIR=$work/empty" "TZ=$name"
    done <"$work/names"
    as_zone Europe/Berlin "TZDIR=$work/empty" TZ=:Europe/Berlin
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
hidden_database_cases() {
    if ! can_change_system_zone; then
        [ "${CI:-}" = true ] && fail "no user and mount namespace here (unshare): the database cannot be hidden"
        echo "no user and mount namespace here (unshare): the hidden database is not tried"
        return
    fi
    cp -a "$zoneinfo" "$work/database"
    check
    with_system_zone "$work/nowhere/localtime" "$work/empty" bash "$script" --inside \
        "$work/database" "$work/names" "$database_release" "$exe" "${runner[@]}" ||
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
        as_zone "$inside/$name" "TZ=$name"
    done <"$names"
    summary "no zone database"
}

mkdir -p "$work/empty"
if [ -n "$inside" ]; then
    no_database_cases
else
    [ -e "$zoneinfo/tzdata.zi" ] ||
        skip "no tzdata.zi in $zoneinfo to name its release (Debian package: tzdata)"
    zone_names >"$work/all"
    check
    [ "$(wc -l <"$work/all")" -gt 400 ] || fail "only $(wc -l <"$work/all") zone names in $zoneinfo"
    if [ "${QUORVEL_ZONES:-}" = all ]; then
        cp "$work/all" "$work/names"
    else
        sample_names "$work/all" | LC_ALL=C sort -u >"$work/names"
    fi
    empty_tzdir_cases
    hidden_database_cases
fi
((differences > 0)) && echo "note: the built-in table (tzdata $table_release) is older than this" \
    "machine's database ($database_release): $differences case(s) differ, not counted as failures"
finish "the built-in zones"
