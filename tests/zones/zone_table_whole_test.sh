#!/usr/bin/env bash
# Runs a quorvel executable whole where the zone database is missing, and
# checks that a zone name still gives the local time that `TZ=NAME date`
# gives with the database: first with a private, empty TZDIR; then in a
# mount namespace where /usr/share/zoneinfo is an empty folder and
# /etc/localtime leads nowhere, as in a container without tzdata. There an
# unset TZ and a name that is no zone are UTC. A zone file that exists still
# wins over the built-in zone, and a damaged one is still UTC.
#
# Usage: zone_table_whole_test.sh SOURCE_DIR EXE [RUNNER...]
# A sample of the names is run; QUORVEL_ZONES=all runs every name of the
# machine's database. RUNNER runs a foreign executable (qemu-aarch64).
#
# The built-in table holds one tzdata release. When the machine's database
# is of another release, a name whose rules have changed since may differ:
# such differences are reported, not counted as failures.
set -u

source_dir=$1
exe=$2
shift 2
runner=("$@")
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/../lib.sh"

[[ $exe == /* ]] || exe=$PWD/$exe
script=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")
zoneinfo=/usr/share/zoneinfo

# In the namespace the script runs again, with QUORVEL_TABLE_INSIDE naming
# a copy of the database to compare with, the file listing the names and
# the database's release.
if [ -n "${QUORVEL_TABLE_INSIDE:-}" ]; then
    inside=true
else
    inside=false
    [ -e "$zoneinfo/tzdata.zi" ] ||
        skip "no zone database with its tzdata.zi in $zoneinfo (Debian package: tzdata)"
    need "Debian package: coreutils" date timeout
    "${runner[@]}" "$exe" 12:00 12:00 >/dev/null 2>&1
    case $? in
    0) ;;
    126 | 127) skip "cannot run $exe here${runner[*]:+ with ${runner[*]}}" ;;
    esac
fi

unset TZ TZDIR
export LC_ALL=C
mkdir -p "$work/empty"

# The release of the built-in table, from the first line of its source, and
# of the machine's database.
table_release=$(sed -n '1s/^.* from tzdata \([0-9a-z]*\):.*$/\1/p' "$source_dir/src/zone_table_data.cpp")
[ -n "$table_release" ] || {
    echo "FAIL: src/zone_table_data.cpp names no tzdata release"
    exit 1
}

# differ CASE WHAT: a failure, or, where the table and the database are of
# different releases, a difference that is only counted.
differences=0
differ() {
    if [ "$table_release" = "$database_release" ]; then
        fail "$1: $2"
    else
        differences=$((differences + 1))
        ((differences <= 5)) && echo "differs (tzdata $table_release built in, $database_release here): $1: $2"
    fi
}

# shows EXPECTED_TZ CASE ENV...: the executable, in the environment ENV,
# shows the minute that `TZ=EXPECTED_TZ date` shows; the two dates around
# it must agree, or the minute changed while the case ran and it is run
# again.
shows() {
    local expected=$1 label=$2 before after status attempt got
    shift 2
    for ((attempt = 0; attempt < 5; attempt++)); do
        before=$(TZ=$expected date +%H:%M)
        env "$@" timeout 60 "${runner[@]}" "$exe" 00:00 00:00 >"$work/out" 2>"$work/err"
        status=$?
        after=$(TZ=$expected date +%H:%M)
        [ "$before" = "$after" ] && break
    done
    check
    IFS= read -r -d '' got <"$work/out"
    if [ "$status" != 0 ] || [ -s "$work/err" ] ||
        [ "$got" != "Now($before) is not between Start-Time(00:00) and End-Time(00:00)."$'\n' ]; then
        differ "$label" "date shows $before; status $status, wrote: $(head -c 200 "$work/out" "$work/err")"
    fi
}

# The names of the database: every file that begins with TZif, as
# tools/make-zone-table.py takes them.
zone_names() {
    (cd "$zoneinfo" && find . \( -path ./posix -o -path ./right \) -prune -o \
        \( -type f -o -type l \) -print) | sed 's|^\./||' | LC_ALL=C sort |
        while IFS= read -r name; do
            case $name in localtime | posixrules) continue ;; esac
            [ "$(head -c 4 "$zoneinfo/$name" 2>/dev/null)" = TZif ] && printf '%s\n' "$name"
        done
}

# A sample: every seventh name, and the zones with half-hour, quarter-hour
# and southern-hemisphere rules, an announced change, and backward names.
sample_names() {
    awk 'NR % 7 == 1' "$1"
    printf '%s\n' Europe/Berlin America/St_Johns Asia/Kolkata Asia/Kathmandu \
        Australia/Lord_Howe Pacific/Chatham America/Sao_Paulo Asia/Gaza Africa/Casablanca \
        US/Eastern GB Etc/GMT+5 EST5EDT UTC | while IFS= read -r name; do
        grep -qxF "$name" "$1" && printf '%s\n' "$name"
    done
}

if ! $inside; then
    database_release=$(sed -n '1s/^# version //p' "$zoneinfo/tzdata.zi")
    zone_names >"$work/all"
    if [ "${QUORVEL_ZONES:-}" = all ]; then
        cp "$work/all" "$work/names"
    else
        sample_names "$work/all" | LC_ALL=C sort -u >"$work/names"
    fi
    [ "$(wc -l <"$work/all")" -gt 400 ] || fail "only $(wc -l <"$work/all") zone names in $zoneinfo"

    # A private, empty TZDIR.
    while IFS= read -r name; do
        shows "$name" "TZDIR empty, TZ=$name" "TZDIR=$work/empty" "TZ=$name"
    done <"$work/names"
    shows "$(head -1 "$work/names")" "TZ=:NAME" "TZDIR=$work/empty" "TZ=:$(head -1 "$work/names")"
    echo "an empty TZDIR: $checks names"

    # What stays UTC, and the file that wins. The damaged file would be
    # UTC with the database too; the file under another zone's name is read
    # as it is, never taken for the built-in zone of that name.
    mkdir -p "$work/tzdir/Europe" "$work/tzdir/Asia"
    cp "$zoneinfo/Asia/Tokyo" "$work/tzdir/Europe/Berlin"
    printf 'TZif2 and nothing more\n' >"$work/tzdir/Asia/Kolkata"
    shows UTC0 "misspelt" "TZDIR=$work/empty" TZ=Europe/Berln
    shows UTC0 "a folder of the database" "TZDIR=$work/empty" TZ=Europe
    shows UTC0 "an absolute path that is not there" "TZ=$work/empty/Europe/Berlin"
    shows Asia/Tokyo "Tokyo's file as Europe/Berlin" "TZDIR=$work/tzdir" TZ=Europe/Berlin
    shows UTC0 "a damaged file as Asia/Kolkata" "TZDIR=$work/tzdir" TZ=Asia/Kolkata

    # The database hidden in a namespace; the names compared with a copy.
    if can_change_system_zone; then
        cp -a "$zoneinfo" "$work/database"
        check
        QUORVEL_TABLE_INSIDE="$work/database:$work/names:$database_release" \
            with_system_zone "$work/nowhere/localtime" "$work/empty" \
            bash "$script" "$source_dir" "$exe" "${runner[@]}" ||
            fail "the cases without a zone database failed"
    elif [ "${CI:-}" = true ]; then
        fail "no user and mount namespace here (unshare): the database cannot be hidden"
    else
        echo "no user and mount namespace here (unshare): the hidden database is not tried"
    fi
    if ((differences > 0)); then
        echo "note: the built-in table (tzdata $table_release) is older than this machine's" \
            "database ($database_release): $differences case(s) differ and are not counted"
    fi
    finish "no zone database"
    exit
fi

# Inside the namespace: no database and no system zone.
IFS=: read -r database names database_release <<<"$QUORVEL_TABLE_INSIDE"
[ -z "$(ls -A "$zoneinfo")" ] || fail "the namespace's $zoneinfo is not empty"
[ -e /etc/localtime ] && fail "the namespace's /etc/localtime leads somewhere"
shows UTC0 "TZ unset, no /etc/localtime"
shows UTC0 "TZ=Europe/Berln" TZ=Europe/Berln
while IFS= read -r name; do
    shows "$database/$name" "no database, TZ=$name" "TZ=$name"
done <"$names"
echo "inside: $checks cases"
finish "without a database"
