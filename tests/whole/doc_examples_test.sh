#!/usr/bin/env bash
# Every window that README.md, docs/*.md and the manual page show as an
# example is run at moments inside and outside it, as the text describes
# it, so that a wrong description cannot stay. A window found in the
# documents without a row in the table below fails the test, and so does a
# row that no document shows any more. Then the README's shell recipe and
# the zone check of docs/time-zones.md run as written.
# Usage: doc_examples_test.sh path/to/quorvel VERSION
set -u

quorvel=$1
version=$2
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
docs=("$repo/README.md" "$repo"/docs/*.md "$repo/docs/quorvel.1.in" "$repo/docs/quorvel-condition.1.in")
. "$(dirname "$0")/../lib.sh"

need_faketime

# The documented windows: the arguments, then moments (UTC) with the status
# each must give, 1 inside and 0 outside. The moments follow the words of
# the documents: the first and last minute inside, the first minutes
# outside, and what a reader might wrongly expect. 14 December 2026 is a
# Monday; 2028 is a leap year.
table='
08:00 17:00                   | 2026-12-14T08:00=1 2026-12-14T16:59:59=1 2026-12-14T17:00=0 2026-12-14T07:59=0 2026-12-14T22:00=0
22:00 06:00                   | 2026-12-14T23:15=1 2026-12-14T22:00=1 2026-12-15T05:59=1 2026-12-15T06:00=0 2026-12-14T21:59=0 2026-12-14T07:30=0
12:00 12:00                   | 2026-12-14T12:00=0 2026-12-14T11:59=0 2026-12-14T00:00=0
00:00 00:00                   | 2026-12-14T00:00=0 2026-12-14T12:00=0 2026-12-14T23:59:59=0
DOW:1 08:00 DOW:5 17:00       | 2026-12-14T08:00=1 2026-12-15T02:00=1 2026-12-16T23:00=1 2026-12-18T16:59=1 2026-12-18T17:00=0 2026-12-19T12:00=0 2026-12-14T07:59=0
DOW:5 18:00 DOW:1 06:00       | 2026-12-18T18:00=1 2026-12-20T12:00=1 2026-12-21T05:59=1 2026-12-21T06:00=0 2026-12-18T17:59=0 2026-12-16T12:00=0
DOW:5 22:00 06:00             | 2026-12-18T22:00=1 2026-12-19T05:59=1 2026-12-19T06:00=0 2026-12-19T22:00=0 2026-12-17T23:00=0
D:25 00:00 D:5 00:00          | 2026-12-25T00:00=1 2027-01-04T23:59=1 2027-01-05T00:00=0 2026-12-24T23:59=0 2026-12-15T12:00=0
D:31 23:00 01:00              | 2026-12-31T23:00=1 2027-01-01T00:59=1 2027-01-01T01:00=0 2026-12-31T22:59=0 2026-12-30T23:30=0 2026-12-01T00:30=0
D:1 09:00 12:00               | 2027-01-01T09:00=1 2027-01-01T11:59=1 2027-01-01T12:00=0 2027-01-01T08:59=0 2027-01-02T10:00=0
MD:12/24 00:00 MD:1/2 00:00   | 2026-12-24T00:00=1 2026-12-28T03:00=1 2027-01-01T23:59=1 2027-01-02T00:00=0 2026-12-23T23:59=0 2026-07-01T12:00=0
MD:2/29 08:00 17:00           | 2028-02-29T08:00=1 2028-02-29T16:59=1 2028-02-29T17:00=0 2027-02-28T12:00=0 2027-03-01T12:00=0
'

# The windows the documents show. A window is a run of bounds and
# qualifiers after a quorvel command (quorvel, quorvel.exe,
# quorvel-condition, with or without a path), or, on its own, a whole code
# span of a Markdown page or the first argument of a font macro of the manual
# page. Roff escapes for spaces and dashes are undone first.
token='([Dd][Oo][Ww]:[0-9]+|[Mm][Dd]:[0-9]+/[0-9]+|[Dd]:[0-9]+|[0-9]{1,2}:[0-9]{2})'
window="$token( +$token)+"
documented() {
    local doc
    for doc in "${docs[@]}"; do
        sed -e 's/\\ / /g' -e 's/\\-/-/g' -e 's/\\%//g' "$doc" |
            grep -oE "quorvel(\\.exe|-condition)?( +$token\\b)+" |
            sed -E 's/^quorvel(\.exe|-condition)? +//'
        # shellcheck disable=SC2016 # backquotes, not an expansion
        grep -oE '`[^`]+`' "$doc" | tr -d '`' | grep -xE "$window"
        sed -nE 's/^\.(B|BR|RB|BI|I|IR) ((\\ |[^ ])+).*/\2/p' "$doc" | sed -e 's/\\ / /g' -e 's/"//g' |
            grep -xE "$window"
    done | sort -u
}
documented >"$work/documented"
# Sanity: the collection itself works (these are in the documents for good).
for known in "22:00 06:00" "DOW:1 08:00 DOW:5 17:00" "D:1 09:00 12:00"; do
    check
    grep -qx "$known" "$work/documented" || fail "the documents' window $known was not found: the collection is broken"
done

printf '%s\n' "$table" | sed -n 's/^\([^|]*[^ |]\) *|.*/\1/p' | sort >"$work/tabled"
check
missing=$(comm -23 "$work/documented" "$work/tabled")
[ -z "$missing" ] || fail "documented windows without a row in this test's table (add moments inside and outside):
$missing"
check
stale=$(comm -13 "$work/documented" "$work/tabled")
[ -z "$stale" ] || fail "rows for windows that no document shows any more:
$stale"

# Each row: the status at each moment, and the exact report line, whose
# times are the window's two times of day.
while IFS='|' read -r args moments; do
    args=$(printf '%s' "$args" | sed 's/ *$//')
    [ -n "$args" ] || continue
    read -r -a words <<<"$args"
    times=()
    for word in "${words[@]}"; do
        [[ "$word" =~ ^[0-9] ]] && times+=("$word")
    done
    for moment in $moments; do
        check
        when=${moment%=*}
        want=${moment#*=}
        epoch=$(date -u -d "${when/T/ }Z" +%s) || { fail "bad moment $moment"; continue; }
        now=$(date -u -d "@$epoch" +%H:%M)
        out=$(TZ=UTC fake_clock "$epoch" "$quorvel" "${words[@]}" 2>&1)
        status=$?
        if [ "$want" = 1 ]; then not=; else not='not '; fi
        line="Now($now) is ${not}between Start-Time(${times[0]}) and End-Time(${times[1]})."
        [ "$status" = "$want" ] || fail "quorvel $args at $when UTC: status $status, the documents say $want"
        [ "$out" = "$line" ] || fail "quorvel $args at $when UTC wrote: $out"
    done
done <<<"$table"

# block FILE HEADING: the first ```sh block under the heading (the whole
# heading line), as a reader copies it.
block() {
    awk -v heading="$2" '$0 == heading { section = 1; next }
        section && /^```sh$/ { code = 1; next }
        code && /^```$/ { exit }
        code' "$1"
}

# The shell recipe, under `sh -e` and plain `sh`, with quorvel found on the
# PATH and its clock faked, and a job that leaves a mark: inside, the job
# runs; outside, nothing; bad arguments, the usage block on stderr and
# status 1, and no job.
# shellcheck disable=SC2016 # the heading's backquotes, the recipe's $
recipe=$(block "$repo/README.md" '### sh, and scripts under `set -e`')
check
# shellcheck disable=SC2016
grep -q '^report=$(quorvel 22:00 06:00) || status=$?$' <<<"$recipe" ||
    fail "README.md: the sh recipe is not the one this test knows: $recipe"
mkdir "$work/bin"
faked_executable "$work/bin/quorvel" "$quorvel"
{
    echo '#!/bin/sh'
    # shellcheck disable=SC2016 # expanded by the job
    echo 'echo ran >>"$MARKS"'
} >"$work/bin/nightly-job"
chmod +x "$work/bin/nightly-job"
usage=$(usage_block "$version")
night=1797290100 # Monday 14 December 2026, 23:15 UTC
noon=1797249600  # the same day at 12:00
for row in "$night 22:00 06:00 0 ran" "$noon 22:00 06:00 0 -" "$noon 22:00 25:00 1 -"; do
    read -r epoch start end want_status want_mark <<<"$row"
    script=${recipe//22:00 06:00/$start $end}
    for shell_options in -e +e; do
        check
        rm -f "$work/marks"
        out=$(PATH="$work/bin:$PATH" MARKS="$work/marks" TZ=UTC \
            fake_clock_around "$epoch" sh "$shell_options" -c "$script" 2>"$work/err")
        status=$?
        mark=$(cat "$work/marks" 2>/dev/null || echo -)
        what="the sh recipe (sh $shell_options) for $start $end at @$epoch"
        [ "$status" = "$want_status" ] || fail "$what: status $status, wanted $want_status"
        [ "$mark" = "$want_mark" ] || fail "$what: the job left '$mark', wanted '$want_mark'"
        [ -z "$out" ] || fail "$what: wrote to stdout: $out"
        if [ "$want_status" = 1 ]; then
            [ "$(cat "$work/err")" = "$usage" ] || fail "$what: stderr is not the usage block: $(cat "$work/err")"
        else
            [ -s "$work/err" ] && fail "$what: wrote to stderr: $(cat "$work/err")"
        fi
    done
done

# The zone check, against a zone database of its own in TZDIR: a zone two
# hours east of UTC, a folder, a file that is no zone and a name that does
# not exist. Only the zone may reach quorvel, whose report then shows the
# zone's time.
zone_check=$(block "$repo/docs/time-zones.md" '## Checking a zone name')
check
[ "$(grep -c '^zone=' <<<"$zone_check")" = 1 ] ||
    fail "docs/time-zones.md: wanted one zone= line in the zone check: $zone_check"
line() { printf 'Now(%s) is %sbetween Start-Time(%s) and End-Time(%s).' "$@"; }
make_check_zones "$work/zoneinfo"
for row in "Test/Plus2 1" "Test 0" "zone.tab 0" "Test/Missing 0"; do
    read -r zone is_zone <<<"$row"
    check
    # shellcheck disable=SC2001 # the whole line, whatever its value
    script=$(sed "s|^zone=.*|zone=$zone|" <<<"$zone_check")
    out=$(PATH="$work/bin:$PATH" TZDIR="$work/zoneinfo" TZ=UTC \
        fake_clock_around "$noon" sh -c "$script" 2>"$work/err")
    status=$?
    if [ "$is_zone" = 1 ]; then
        want_out=$(line 14:00 '' 08:00 17:00) want_err=''
    else
        want_out='' want_err="no such zone: $zone"
    fi
    if [ "$status" != 1 ] || [ "$out" != "$want_out" ] || [ "$(cat "$work/err")" != "$want_err" ]; then
        fail "the zone check with $zone: status $status, stdout: $out, stderr: $(cat "$work/err")"
    fi
done

finish "$(wc -l <"$work/documented") documented windows, the sh recipe and the zone check"
