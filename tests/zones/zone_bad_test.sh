#!/usr/bin/env bash
# The zone reading of a quorvel executable on broken zone files and things
# that are no zone file: damaged headers and data, files cut short, files
# too large, a version 1 file, missing footers, devices, folders, links
# that lead nowhere (the values of part bad in tz_values.txt), and a file
# it may not read. A damaged file is UTC; none may crash or hang the
# executable. See zone_whole.sh.
# Usage: zone_bad_test.sh EXE [RUNNER...]
set -u
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

# An unreadable file: UTC. Not a value of tz_values.txt, whose oracle runs
# as whoever runs the tests: the superuser reads any file, so as root the
# case runs as nobody, who may pass through the folders but not read it,
# with a copy of the executable nobody may run (the original may lie in a
# folder of root's alone).
unreadable_case() {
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

# None may crash or hang the executable.
bad_cases() {
    make_fixtures zones bad
    guard=(timeout 20)
    listed_cases bad
    unreadable_case
    guard=()
    summary "broken zone files"
}

check_nobody
plant_decoys
bad_cases
finish_listed "$(basename "$exe") bad"
