# shellcheck shell=bash
# What the zone tests share: each runs a quorvel executable whole under
# many TZ values and checks that it reads the local time that the system's
# own `date` reads at the same moment, in the same environment: the local
# time of a static executable must not depend on the C library it was
# linked against. The values come from tz_values.txt, where the oracle test
# holds each at every instant from 1970 to 2100 to what the line says: a
# value compared with `date` there reads as glibc reads it at any moment,
# and one that glibc reads otherwise (one that names no zone, a damaged
# file, daylight saving without rules) is compared with its answer, never
# with glibc's reading of it.
#
# Sourced by each zone_PART_test.sh after `set -u`, with its arguments:
#   . "$(dirname "$0")/zone_whole.sh" EXE [RUNNER...]
# RUNNER runs a foreign executable (qemu-aarch64). The part then plants the
# decoys (plant_decoys) once it has checked what it needs, runs its cases
# and closes with finish_listed (or finish).
#
# Every case runs `date`, the executable (with the empty window 00:00-00:00,
# which always gives "not between" and status 0) and `date` again; when the
# two dates differ, the minute changed while the case ran, and the case is
# repeated.

exe=$1
shift
runner=("$@")
# shellcheck source=tests/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
[[ $exe == /* ]] || exe=$PWD/$exe

# The system's zone folder, where the C library looks for names.
zoneinfo=/usr/share/zoneinfo
# A part that hides the database from the executable sets
# database_hidden=true before it sources this file.
[ "${database_hidden:-}" = true ] || [ -e "$zoneinfo/Asia/Tokyo" ] ||
    skip "no zone database in $zoneinfo (Debian package: tzdata)"
# zic lives in /usr/sbin, which is not on every user's PATH.
PATH=$PATH:/usr/sbin:/sbin
need "Debian packages: coreutils, libc-bin" date timeout zic
"${runner[@]}" "$exe" 12:00 12:00 >/dev/null 2>&1
case $? in
0) ;;
126 | 127) skip "cannot run $exe here${runner[*]:+ with ${runner[*]}}" ;;
esac

now=$(date +%s)
# shellcheck source=tests/zones/tz_values.sh
. "$(dirname "${BASH_SOURCE[0]}")/tz_values.sh"
# Zone files read and written by the byte (be32, putbyte, second_header...).
# shellcheck source=tests/zones/tzif_bytes.sh
. "$(dirname "${BASH_SOURCE[0]}")/tzif_bytes.sh"

# Cases run in a folder of their own that holds decoys: zones named like
# real ones, far from them, so that a relative name opened from the working
# folder instead of the zone folder shows.
cwd=$work/cwd
mkdir -p "$cwd"
cd "$cwd" || exit 1

# Decoys in the working folder and beside it, far from the zones they are
# named after, and the other folders the values name: only a name read
# from the zone folder gives the real zone.
plant_decoys() { make_fixtures folders; }

# The zones made around the present, in $work/zones (see tz_fixtures.sh).
make_zones() { make_fixtures zones; }

# --- Running a case ---------------------------------------------------------

# Shown in full: this many failures; the rest are counted.
shown_failures=20
# The cases see TZ and TZDIR only where they set them. The executable
# never leaves the C locale; in it, `date` classifies a rule string's bytes
# the same way.
unset TZ TZDIR
export LC_ALL=C
# Run before the executable and `date`: another /etc/localtime for some
# cases; a time limit for the broken zones. `expect` runs before `date`
# alone, for the cases where the executable is meant to differ from it.
wrap=()
guard=()
expect=()
# A part may let the minute alone differ from `date`'s in a case, where
# another release of the zone rules answers (zone_table_test.sh): it sets
# minute_may_differ for the case and defines `forgive CASE WHAT`, which
# counts it. A crash, a status, a line of another form still fail.
minute_may_differ=

# disagree CASE WHAT: a failure, shown while few.
disagree() {
    failures=$((failures + 1))
    if ((failures <= shown_failures)); then
        echo "FAIL: $1: $2"
    elif ((failures == shown_failures + 1)); then
        echo "(further failures are counted, not shown)"
    fi
}

# shorten VAR TEXT: sets VAR to TEXT, or to its start and its length when
# it is long.
shorten() {
    if ((${#2} > 100)); then
        printf -v "$1" '%s...(%d characters)' "${2:0:60}" "${#2}"
    else
        printf -v "$1" '%s' "$2"
    fi
}

# as_date ENV...: the executable shows the minute `date` shows, in the
# environment ENV (TZ=VALUE, TZDIR=VALUE, both or neither). The report must
# be the one line of the empty window, status 0, nothing on stderr, whatever
# the zone: a zone that cannot be read is no reason to crash or hang.
as_date() {
    local before after status attempt got='' setting
    # shellcheck disable=SC2034 # both reach the commands, exported
    local TZ TZDIR
    # shellcheck disable=SC2163 # each setting is NAME=VALUE
    for setting; do export "$setting"; done
    for ((attempt = 0; attempt < 5; attempt++)); do
        before=$("${wrap[@]}" "${expect[@]}" date +%H:%M)
        "${wrap[@]}" "${guard[@]}" "${runner[@]}" "$exe" 00:00 00:00 >"$work/out" 2>"$work/err"
        status=$?
        after=$("${wrap[@]}" "${expect[@]}" date +%H:%M)
        [ "$before" = "$after" ] && break
    done
    check
    local label written
    shorten label "${*:-TZ unset}${expect[3]:+ (as $(printf %q "${expect[3]}"))}"
    # Control bytes and bytes outside ASCII shown as escapes.
    [[ $label == *[![:print:]]* ]] && printf -v label '%q' "$label"
    if [ "$before" != "$after" ]; then
        disagree "$label" "the minute changed while each of five attempts ran"
        return
    fi
    IFS= read -r -d '' got <"$work/out"
    local line_of='^Now\(([01][0-9]|2[0-3]):[0-5][0-9]\) is not between Start-Time\(00:00\) and End-Time\(00:00\)\.'$'\n''$'
    if [ -n "$minute_may_differ" ] && [ "$status" = 0 ] && ! [ -s "$work/err" ] &&
        [[ $got =~ $line_of ]] && [ "${got:4:5}" != "$before" ]; then
        forgive "$label" "date shows $before, the executable ${got:4:5}"
    elif [ "$status" != 0 ] || [ -s "$work/err" ] ||
        [ "$got" != "Now($before) is not between Start-Time(00:00) and End-Time(00:00)."$'\n' ]; then
        shorten written "$(cat "$work/out" "$work/err")"
        disagree "$label" "date shows $before; status $status, wrote: $written"
    fi
}

# as_zone ZONE ENV...: the executable, in the environment ENV, shows what
# `TZ=ZONE date` shows, with TZDIR unset. For the cases whose answer the
# test knows without asking the C library how it reads ENV.
as_zone() {
    expect=(env -u TZDIR "TZ=$1")
    shift
    as_date "$@"
    expect=()
}

# as_utc ENV...: the executable shows UTC. For every value that names no
# zone: a rule string that is not valid, junk, a folder, a damaged zone
# file. glibc keeps what it could read of such a value (and what it had
# read before), and its answer may change with the date: it is not asked.
as_utc() { as_zone UTC0 "$@"; }

# as_us_rules RULE ENV...: the executable, in the environment ENV, shows
# the documented US rules (M3.2.0,M11.1.0, at 02:00 local time) with RULE's
# names and offsets. For a daylight-saving name without rules: glibc moves
# the changes of posixrules instead, and after the last of them (2037)
# takes New York's offsets.
as_us_rules() {
    local rule=${1%,}
    shift
    as_zone "$rule,M3.2.0,M11.1.0" "$@"
}

# summary NAME: how many cases since the last summary, and how many failed.
last_checks=0
last_failures=0
summary() {
    echo "$1: $((checks - last_checks)) cases, $((failures - last_failures)) disagree with date"
    last_checks=$checks
    last_failures=$failures
}

# --- The listed values ------------------------------------------------------------

# run_listed ANSWER MARKS SETTING...: one value of tz_values.txt, as its line
# says: with `date`'s reading of it unless it differs, with the answer's
# where it has one, once more with standard input closed where asked; a
# value whose answer holds only from a later year than the clock's is held
# back, and one left to the oracle's model is counted.
models=0
held_back=0
run_listed() {
    local answer=$1 marks=$2
    shift 2
    if [[ $marks == *,model,* ]]; then
        models=$((models + 1))
        return
    fi
    if [[ $marks == *,since=* ]] && ((now < $(date -u -d "$(since_year "$marks")-01-01" +%s))); then
        held_back=$((held_back + 1))
        echo "not compared before $(since_year "$marks"): $*"
        return
    fi
    local saved=("${guard[@]}") pass
    for pass in plain closed-stdin; do
        if [ "$pass" = closed-stdin ]; then
            [[ $marks == *,closed-stdin,* ]] || break
            # As cron and service managers may start a job: the zone file
            # then opens as file 0, which is a file like any other.
            guard=(sh -c 'exec "$@" 0<&-' closed-stdin "${saved[@]}")
        fi
        [[ $marks == *,differs,* ]] || as_date "$@"
        [ -z "$answer" ] || as_zone "$answer" "$@"
    done
    guard=("${saved[@]}")
}

# listed_cases PART [TEXT]: every value of PART in tz_values.txt (on a line
# that holds TEXT, when given).
listed_cases() { each_listed "$1" run_listed "${2:-}"; }

# finish_listed LABEL: finish, and a test whose values were held back is
# not a pass.
finish_listed() {
    ((models == 0)) || echo "$models value(s) that glibc misreads are left to the oracle's model"
    finish "$1" || exit 1
    ((held_back == 0)) || skip "$held_back value(s) not compared: the clock is before the year their answers hold from"
    exit 0
}

# --- Rule strings built from the present ------------------------------------

# Rule strings whose daylight saving the present decides, each compared
# with the fixed offset that it puts in force now by construction, at any
# instant of the year. Daylight saving from the first Sunday of last month
# to the last Sunday of next month, and the other way round (tz_values.txt
# has them for every month, to be compared with `date` as well). Days
# counted from 0, whose transition times of -120 and 120 hours alone put
# now in daylight saving, 2 days from the change: near the year's end they
# count into the next year, the change of the next year's rules lands in
# this one, and the latest change still wins; glibc, which applies the UTC
# year's rules, misreads them there, so `date` is not asked.
dated_rule_cases() {
    local month day last next
    month=$((10#$(date -u -d "@$now" +%m)))
    day=$((10#$(date -u -d "@$now" +%j) - 1))
    last=$(((month + 10) % 12 + 1))
    next=$((month % 12 + 1))
    as_zone YYY2 "TZ=XXX3YYY,M$last.1.0,M$next.5.0"
    as_zone XXX3 "TZ=XXX3YYY,M$next.5.0,M$last.1.0"
    as_zone YYY-5 "TZ=XXX-4YYY,$(((day + 3) % 365))/-120,$(((day + 25) % 365))"
    as_zone '<+0630>-6:30' "TZ=<+0530>-5:30<+0630>,$(((day + 340) % 365)),$(((day + 362) % 365))/120"
}
