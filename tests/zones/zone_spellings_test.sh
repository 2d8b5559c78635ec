#!/usr/bin/env bash
# The spellings of a zone name and the paths that name a zone, read by a
# quorvel executable with the zone database and without it. With it, each
# spelling reads the file its path leads to, and shows what `date` shows for
# the same spelling, as glibc reads the same file. Without it (in a mount
# namespace where /usr/share/zoneinfo is an empty folder, as in a container
# without tzdata), each spelling of Europe/Berlin, its path, and an unset TZ
# whose /etc/localtime is a dangling link to Berlin's file (relative, as
# systemd writes it, and absolute, as `ln -s` in a Dockerfile makes it) show
# Berlin's time, compared with `date` reading a copy of Berlin's file taken
# before the database was hidden; right/ and a misspelt name show UTC. See
# zone_whole.sh.
# Usage: zone_spellings_test.sh EXE [RUNNER...]
# In the namespaces the script runs itself again as
#   zone_spellings_test.sh --inside relative|absolute DATABASE EXE [RUNNER...]
set -u
inside=
if [ "${1:-}" = --inside ]; then
    database_hidden=true
    inside=$2
    database=$3
    shift 3
fi
script=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

# Spellings of Europe/Berlin that glibc reads as Berlin's file where the
# database is, and that Quorvel reads as Berlin where it is not.
spellings=(./Europe/Berlin Europe//Berlin Europe/./Berlin posix/Europe/Berlin
    Europe/../Europe/Berlin :./Europe/Berlin "$zoneinfo/Europe/Berlin"
    ":$zoneinfo/Europe/Berlin" "$zoneinfo/./posix/Europe/Berlin")

# With the database: each spelling as `date` reads it, where its file is
# there (posix/ is not in every tzdata package); where it is not, the
# built-in zone Quorvel documents, or UTC for right/.
with_database_cases() {
    local spelling file
    for spelling in "${spellings[@]}" right/Europe/Berlin "$zoneinfo/right/Europe/Berlin"; do
        file=${spelling#:}
        [[ $file == /* ]] || file=$zoneinfo/$file
        if [ -f "$file" ]; then
            as_date "TZ=$spelling"
        elif [[ $spelling == *right/* ]]; then
            as_utc "TZ=$spelling"
        else
            as_zone Europe/Berlin "TZ=$spelling"
        fi
    done
    summary "with the zone database"
}

# The database hidden in two namespaces, one for each kind of link.
hidden_database_cases() {
    # Owners are not kept: see zone_system_test.sh.
    cp -R "$zoneinfo" "$work/database" || fail "cannot copy $zoneinfo"
    local kind target
    for kind in relative absolute; do
        target=$zoneinfo/Europe/Berlin
        [ "$kind" = relative ] && target=..$zoneinfo/Europe/Berlin
        check
        with_system_zone "$target" "$work/empty" bash "$script" --inside "$kind" \
            "$work/database" "$exe" "${runner[@]}" ||
            fail "$kind: the cases without a zone database failed"
    done
}

# Inside a namespace: no database, and /etc/localtime a link to Berlin's
# missing file. Berlin is what `date` shows for the copy of its file.
no_database_cases() {
    local berlin=$database/Europe/Berlin
    check
    [ -z "$(ls -A "$zoneinfo")" ] || fail "the namespace's $zoneinfo is not empty"
    check
    [ -e /etc/localtime ] && fail "the namespace's /etc/localtime leads somewhere"
    check
    [ -L /etc/localtime ] || fail "the namespace's /etc/localtime is no link"
    as_zone "$berlin"
    if [ "$inside" = absolute ]; then
        local spelling
        for spelling in "${spellings[@]}"; do
            as_zone "$berlin" "TZ=$spelling"
        done
        as_utc TZ=right/Europe/Berlin
        as_utc "TZ=$zoneinfo/right/Europe/Berlin"
        as_utc TZ=Europe/Berln
        as_utc TZ=../Europe/Berlin
        as_utc TZ=Europe/Berlin/
    fi
    summary "no zone database, /etc/localtime a dangling $inside link"
}

mkdir -p "$work/empty"
if [ -n "$inside" ]; then
    no_database_cases
else
    with_database_cases
    if ! can_change_system_zone; then
        ((failures == 0)) || {
            finish "zone spellings"
            exit
        }
        skip "no user and mount namespace here (unshare): the zone database cannot be hidden"
    fi
    hidden_database_cases
fi
finish "zone spellings${inside:+ (inside: $inside link)}"
