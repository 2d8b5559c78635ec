#!/usr/bin/env bash
# Every window that README.md and the manual page show as an example is run
# at moments inside and outside it, as the text describes it, so that a
# wrong description cannot stay. A window found in the documents without a
# row in the table below fails the test, and so does a row that no document
# shows any more.
# Usage: doc_examples_test.sh path/to/quorvel
set -u

quorvel=$1
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
docs=("$repo/README.md" "$repo/docs/quorvel.1.in" "$repo/docs/quorvel-condition.1.in")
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
# span of README.md or the first argument of a font macro of the manual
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

finish "$(wc -l <"$work/documented") documented windows"
