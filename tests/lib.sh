# Shared by the shell tests: a scratch folder removed at exit, counted checks
# and failures, skipping when a tool is missing, and the closing summary.
# Sourced after `set -u`: . "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

check() { checks=$((checks + 1)); }

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# strict: every test must run here, as in the project's own CI (.ci/run),
# which sets QUORVEL_STRICT=1; a test that would be skipped fails instead.
# Hosted CI services set CI=true for every job, a packager's too: that
# alone asks for nothing.
strict() { [ "${QUORVEL_STRICT:-}" = 1 ]; }

# skip MESSAGE: the test cannot run here. A machine without a tool skips it
# (77, which CTest reports as skipped); in the strict setting it fails.
skip() {
    echo "$*"
    if strict; then
        echo "FAIL: QUORVEL_STRICT=1: every test must run"
        exit 1
    fi
    exit 77
}

# need HINT TOOL...: skips unless every TOOL is installed; HINT names the
# Debian packages that bring them.
need() {
    local hint=$1 tool
    shift
    for tool; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed ($hint)"
    done
}

# For tests that fake the clock: finds libfaketime, or skips. The library is
# preloaded into the program under test directly, never through the
# `faketime` wrapper: the wrapper names a semaphore and a shared-memory
# object in /dev/shm after its own PID and gives up ("sem_open: File
# exists") when a killed process of any kind left ones of that name behind.
# The preloaded library makes such objects too, for its own PID, but runs
# without them when the name is taken, and removes its own at exit.
#
# A sanitized build's allocator reads the clock the first time it maps
# memory, which can happen before libfaketime has initialised; libfaketime
# then allocates to finish, and the process deadlocks on the allocator's
# lock. Without its release-to-OS timer the allocator never reads the clock.
need_faketime() {
    have_faketime || skip "$faketime_problem"
}

# clock_moved: every process of this run has its clock moved by a preloaded
# libfaketime, by an offset (see moved_clock_test.sh). A test that sets the
# clock itself cannot run then.
clock_moved() { [[ ${LD_PRELOAD:-} == *faketime* ]]; }

# A clock moved by any other form of FAKETIME is refused. libfaketime reads
# a date (2027-01-01 00:30:00, or @2027-01-01 00:30:00 for a clock that runs
# on from it) as local time in each process's own TZ, so that `date` and the
# executable in different zones would not share one clock; a rate, or a
# setting read from a file, gives each process a clock of its own too.
if clock_moved && ! [[ ${FAKETIME:-} =~ ^[+-][0-9]+(\.[0-9]+)?[smhdy]?$ ]]; then
    skip "FAKETIME=${FAKETIME-(unset, from a file)} with libfaketime preloaded: each process" \
        "would read its own clock; the tests run under the real clock or one moved by an" \
        "offset (FAKETIME=+SECONDS, as moved_clock_test.sh moves it)"
fi

# keep_clock: kept_clock holds the settings that move the clock of this
# run, none where it is not moved: a program run under `env -i` takes them,
# or it would see the real clock while the test reckons with the moved one.
keep_clock() {
    kept_clock=()
    clock_moved || return 0
    local name
    kept_clock=("LD_PRELOAD=$LD_PRELOAD")
    for name in $(compgen -e); do
        [[ $name == FAKETIME* ]] && kept_clock+=("$name=${!name}")
    done
}

# The same for a test that can do without: false when there is no
# libfaketime, with faketime_problem saying what failed.
have_faketime() {
    # Inherited, it would tie each run to another process's objects.
    unset FAKETIME_SHARED
    find_faketime_library || return 1
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1"
}

# Sets faketime_library to the first libfaketime that fakes a clock here:
# where the wrapper looks for it (PREFIX/$LIB/faketime, which the dynamic
# loader expands for each program's own architecture), then where the
# package manager put it. The probe asks `date` for the seconds since the
# epoch, which no zone changes (under libfaketime `date -u` shows local
# time). Else false, and faketime_problem says why.
find_faketime_library() {
    local wrapper candidate shown epoch=946684800
    local candidates=()
    faketime_library=
    if ! shown=$(date +%s 2>&1) || ! [[ $shown =~ ^[0-9]+$ ]]; then
        faketime_problem="date does not work here, so the clock cannot be faked: date +%s gave: $shown"
        return 1
    fi
    if wrapper=$(command -v faketime 2>/dev/null); then
        # shellcheck disable=SC2016 # $LIB is for the dynamic loader
        candidates+=("$(dirname "$(dirname "$wrapper")")"'/$LIB/faketime/libfaketime.so.1')
    fi
    if command -v dpkg >/dev/null 2>&1; then
        while IFS= read -r candidate; do
            candidates+=("$candidate")
        done < <(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$')
    fi
    faketime_problem="libfaketime is not installed (Debian package: faketime)"
    for candidate in "${candidates[@]}"; do
        shown=$(faked_clock "$epoch" "$candidate" date +%s 2>&1)
        if [ "$shown" = "$epoch" ]; then
            faketime_library=$candidate
            return 0
        fi
        [ -e "$candidate" ] &&
            faketime_problem="$candidate does not fake the clock: date +%s gave $shown, wanted $epoch"
    done
    return 1
}

# faked_clock EPOCH PRELOAD COMMAND...: COMMAND with libfaketime's settings
# for a clock stopped at EPOCH (seconds since 1970 UTC), and PRELOAD as
# LD_PRELOAD. libfaketime reads no negative count of seconds; a moment
# before 1970 goes as a date, which it reads as local time in the TZ that
# COMMAND gets: exact, but for the hour that a daylight-saving change
# repeats, which no such date can tell apart.
faked_clock() {
    local moment=$1 format=%s preload=$2
    shift 2
    if [ "$moment" -lt 0 ]; then
        format='%Y-%m-%d %H:%M:%S'
        moment=$(date -d "@$moment" "+$format") || return 125
    fi
    FAKETIME=$moment FAKETIME_FMT=$format FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=$preload "$@"
}

# fake_clock EPOCH EXECUTABLE ARGS...: runs EXECUTABLE with its clock
# stopped at EPOCH. It must be a program, not a shell script: a shell may
# end without running the library's clean-up, and would leave its objects
# in /dev/shm for a later wrapper to trip over. For a script, see
# faked_executable.
fake_clock() {
    local epoch=$1
    shift
    faked_clock "$epoch" "$faketime_library" "$@"
}

# fake_clock_around EPOCH COMMAND...: runs COMMAND, a script, with the
# clock's settings but without libfaketime; the executables it runs through
# faked_executable shims take the settings.
fake_clock_around() {
    local epoch=$1
    shift
    faked_clock "$epoch" "${LD_PRELOAD:-}" "$@"
}

# faked_executable SHIM EXECUTABLE: writes SHIM, a script that runs
# EXECUTABLE, and only it, with libfaketime preloaded.
faked_executable() {
    {
        echo '#!/bin/sh'
        echo "LD_PRELOAD=$(single_quoted "$faketime_library")"
        echo 'export LD_PRELOAD'
        echo "exec $(single_quoted "$2") \"\$@\""
    } >"$1"
    chmod +x "$1"
}

# The text as one single-quoted shell word.
single_quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# usage_block VERSION: the usage block that the executable prints for
# arguments it rejects, naming VERSION, with line feeds and no final one.
# The text is written once, in usage.txt beside this file: a test that
# takes it from the executable under test could not see it change.
usage_block() {
    sed "s/@VERSION@/$1/" "$(dirname "${BASH_SOURCE[0]}")/usage.txt"
}

# Shows a file with its line ends visible (\r, and $ for the line feed).
visible() { sed -n l "$1" | head -20; }

# make_check_zones FOLDER: what the documents' zone check is tried on, as
# a TZDIR: Test/Plus2, a zone; Test, a folder; zone.tab, a file of the
# database that is no zone. Test/Plus2 is a version 1 zone file: the magic,
# the version (0) and 15 bytes unused; no UT/local or standard/wall
# indicators, leap seconds or changes; one time type, UTC+2 (7200 seconds),
# not daylight saving, named XX.
make_check_zones() {
    mkdir -p "$1/Test"
    {
        printf 'TZif'
        printf '\0%.0s' {1..16}
        printf '\0\0\0\0%.0s' {1..4}
        printf '\0\0\0\1\0\0\0\3'
        printf '\0\0\x1c\x20\0\0XX\0'
    } >"$1/Test/Plus2"
    printf 'DE\t+5230+01322\tEurope/Berlin\n' >"$1/zone.tab"
}

# finish LABEL: the summary line; the status is the test's verdict.
finish() {
    echo "$1: $checks checks, $failures failure(s)"
    [ "$failures" -eq 0 ]
}

# copy_sources DEST: the project's sources as they are now, committed or
# not, without build trees: the files git knows or would add, or, outside a
# git checkout, all but build/ and dist/.
copy_sources() {
    local repo
    repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
    mkdir -p "$1"
    if [ -e "$repo/.git" ] && command -v git >/dev/null 2>&1; then
        git -C "$repo" ls-files -z --cached --others --exclude-standard |
            (cd "$repo" && tar --null --files-from=- --create --file=-)
    else
        tar --exclude=./build --exclude=./dist --directory="$repo" --create --file=- .
    fi | tar --extract --file=- --directory="$1"
}

# check_packaged_runs VERSION COMMAND...: a packaged executable (COMMAND may
# start with an emulator) runs. The empty window 12:00-12:00 never matches,
# so it reports "not between" with status 0 whatever the clock says, in one
# line and nothing on stderr; without arguments it prints the usage block,
# naming VERSION, with status 255.
check_packaged_runs() {
    local version=$1 status
    shift
    check
    "$@" 12:00 12:00 >"$work/runs.out" 2>"$work/runs.err"
    status=$?
    [ "$status" = 0 ] || fail "$* 12:00 12:00: status $status"
    grep -Eqx 'Now\(([01][0-9]|2[0-3]):[0-5][0-9]\) is not between Start-Time\(12:00\) and End-Time\(12:00\)\.' \
        "$work/runs.out" && [ "$(wc -l <"$work/runs.out")" -eq 1 ] ||
        fail "$* 12:00 12:00 wrote: $(cat "$work/runs.out")"
    [ -s "$work/runs.err" ] && fail "$* wrote to stderr: $(cat "$work/runs.err")"
    check
    "$@" >"$work/runs.out" 2>&1
    status=$?
    [ "$status" = 255 ] || fail "$* without arguments: status $status"
    grep -qx "quorvel version $version" "$work/runs.out" || fail "$* usage block: $(cat "$work/runs.out")"
}

# zone_for SECONDS [NOW]: a fixed-offset TZ (XXX-5:30:15) whose local time of
# day is SECONDS after midnight at NOW (UTC seconds since the epoch, by
# default the present). The offset stays within twelve hours either way,
# which every C library accepts.
zone_for() {
    local want=$1 now=${2:-$(date +%s)} offset sign=-
    offset=$(((want - now % 86400 + 86400) % 86400))
    ((offset > 43200)) && offset=$((offset - 86400))
    if ((offset < 0)); then
        sign=+
        offset=$((-offset))
    fi
    printf 'XXX%s%d:%02d:%02d' "$sign" $((offset / 3600)) $((offset / 60 % 60)) $((offset % 60))
}

# with_system_zone LOCALTIME ZONES COMMAND...: runs COMMAND in a user and
# mount namespace of its own, where /etc is a private copy of the system's
# whose localtime links to LOCALTIME, and where the folder ZONES, unless
# empty, stands in for the zone folder /usr/share/zoneinfo. Where no such
# namespace can be made, the status is not 0 and COMMAND does not run: see
# can_change_system_zone.
#
# The copy holds links into the real /etc, which the namespace mounts at a
# folder of its own before it covers /etc. A file mounted over
# /etc/localtime itself would land on the zone file that it links to, and
# change that file under every other name it has (Universal, UTC): the C
# library compared with would then read the test's zone where it should
# read UTC.
with_system_zone() {
    local localtime=$1 zones=$2 ns entry name
    shift 2
    command -v unshare >/dev/null 2>&1 || return 125
    ns=$(mktemp -d "$work/namespace.XXXXXX") || return 125
    mkdir "$ns/host-etc" "$ns/etc" || return 125
    for entry in /etc/* /etc/.[!.]*; do
        [ -e "$entry" ] || [ -L "$entry" ] || continue
        name=${entry#/etc/}
        [ "$name" = localtime ] || ln -s "$ns/host-etc/$name" "$ns/etc/$name" || return 125
    done
    ln -s "$localtime" "$ns/etc/localtime" || return 125
    # shellcheck disable=SC2016 # expanded by sh, in the namespace
    unshare --user --map-root-user --mount sh -c '
        ns=$1 zones=$2
        shift 2
        mount --bind /etc "$ns/host-etc" && mount --bind "$ns/etc" /etc || exit 125
        if [ -n "$zones" ]; then mount --bind "$zones" /usr/share/zoneinfo || exit 125; fi
        exec "$@"' with-system-zone "$ns" "$zones" "$@"
}

# can_change_system_zone: a namespace of with_system_zone can be made here,
# and /etc/localtime in it is the zone asked for.
can_change_system_zone() {
    local zone=/usr/share/zoneinfo/Asia/Tokyo
    [ "$(with_system_zone "$zone" '' readlink /etc/localtime 2>/dev/null)" = "$zone" ]
}
