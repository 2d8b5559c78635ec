#!/usr/bin/env bash
# The zone reading of a quorvel executable against `date` with another
# system zone: in user and mount namespaces of the test's own, first with
# /etc/localtime a made zone, then also with a zone folder whose Universal
# is Tokyo. The machine's own zone is often UTC, which alone cannot tell an
# empty TZ read as UTC from one read as /etc/localtime. See zone_whole.sh.
# Usage: zone_system_test.sh EXE [RUNNER...]
# In the namespaces the script runs itself again as
#   zone_system_test.sh --inside etc|zone-folder EXE [RUNNER...]
set -u
inside=
if [ "${1:-}" = --inside ]; then
    inside=$2
    shift 2
fi
# The namespaces run this script again, from another working folder.
script=$(cd "$(dirname "$0")" && pwd -P)/$(basename "$0")
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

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
    # Links stay links; owners are not kept, which only root could keep, and
    # root of a user namespace (system_zone, moved_clock) is no root of the
    # files of an ordinary user's machine.
    cp -R "$zoneinfo" "$work/system/zoneinfo" || fail "cannot copy $zoneinfo"
    rm -f "$work/system/zoneinfo/Universal"
    cp "$zoneinfo/Asia/Tokyo" "$work/system/zoneinfo/Universal"
    local namespace
    for namespace in etc zone-folder; do
        local folder=
        [ "$namespace" = zone-folder ] && folder=$work/system/zoneinfo
        check
        with_system_zone "$zone" "$folder" bash "$script" --inside "$namespace" "$exe" "${runner[@]}" ||
            fail "$namespace: the cases in the namespace failed"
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

plant_decoys
case $inside in
etc) in_system_etc_cases ;;
zone-folder) in_system_zone_folder_cases ;;
*) system_cases ;;
esac
finish "$(basename "$exe") system${inside:+ (inside: $inside)}"
