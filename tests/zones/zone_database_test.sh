#!/usr/bin/env bash
# The zone reading of a quorvel executable against `date` for every zone
# file of the system's database, by name, by :name and by path. A minute on
# a slow machine. See zone_whole.sh.
# Usage: zone_database_test.sh EXE [RUNNER...]
set -u
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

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

plant_decoys
database_cases
finish "$(basename "$exe") database"
