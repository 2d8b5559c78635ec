#!/usr/bin/env bash
# systemd's ExecCondition= runs a service on status 0, skips it on 1 to 254
# and fails it on 255 or a signal. Checks that tools/quorvel-condition and
# the ExecCondition= line documented in README.md and quorvel(1) turn
# quorvel's answer into that: inside -> 0, outside -> 1, rejected -> 255,
# and that the report line or usage block still reaches the journal.
# Usage: condition_test.sh path/to/quorvel
set -u

quorvel=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

need_faketime

# The documented unit line, as systemd hands it to /bin/sh: the text of the
# single-quoted -c argument, with $$ read as $. The manual page's roff
# escapes are undone first.
unit_script() {
    local line
    line=$(sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" "$1" | grep "^ExecCondition=/bin/sh -c '")
    [ -n "$line" ] && [ "$(printf '%s\n' "$line" | wc -l)" -eq 1 ] || return 1
    line=${line#*\'}
    line=${line%\'}
    printf '%s\n' "${line//\$\$/\$}"
}

# Each way to run the condition, as a script that takes quorvel's
# arguments: the wrapper, and the documented lines with their window
# replaced by those arguments. quorvel is found through PATH, as in a unit,
# where a shim runs it with the faked clock.
mkdir "$work/bin"
faked_executable "$work/bin/quorvel" "$quorvel"
export PATH="$work/bin:$PATH"
ways=("$repo/tools/quorvel-condition")
for doc in README.md docs/quorvel.1.in; do
    if script=$(unit_script "$repo/$doc"); then
        way=$work/$(basename "$doc").sh
        printf '%s\n' "$script" | sed 's/^quorvel [^;]*;/quorvel "$@";/' >"$way"
        grep -q '^quorvel "\$@";' "$way" || fail "$doc: the ExecCondition= line does not start with quorvel: $script"
        ways+=("$way")
    else
        fail "$doc: no single 'ExecCondition=/bin/sh -c' line"
    fi
done

line() { printf 'Now(%s) is %sbetween Start-Time(%s) and End-Time(%s).' "$@"; }
usage=$("$quorvel" 2>/dev/null)

# at WAY EPOCH WANTED_STATUS WANTED_OUTPUT ARGS...: run WAY with the clock
# stopped at EPOCH (UTC).
at() {
    local way=$1 epoch=$2 status=$3 want=$4
    shift 4
    check
    local out got
    out=$(TZ=UTC fake_clock_around "$epoch" sh "$way" "$@" 2>"$work/err")
    got=$?
    [ "$got" = "$status" ] || fail "$way $* at @$epoch: status $got, wanted $status"
    [ "$out" = "$want" ] || fail "$way $* at @$epoch: output: $out"
    [ -s "$work/err" ] && fail "$way $*: wrote to stderr: $(cat "$work/err")"
}

noon=1796990400 # Friday 11 December 2026, 12:00 UTC
evening=$((noon + 6 * 3600))
for way in "${ways[@]}"; do
    at "$way" "$noon" 0 "$(line 12:00 '' 08:00 17:00)" 08:00 17:00
    at "$way" "$evening" 1 "$(line 18:00 'not ' 08:00 17:00)" 08:00 17:00
    at "$way" "$noon" 1 "$(line 12:00 'not ' 12:00 12:00)" 12:00 12:00
    at "$way" "$noon" 255 "$usage" 08:00 25:00
    at "$way" "$noon" 255 "$usage"
done

# Statuses quorvel never gives, and signals, fail the service too.
cat >"$work/fake" <<'FAKE'
#!/bin/sh
case $1 in
kill) kill -TERM $$ ;;
*) exit "$1" ;;
esac
FAKE
chmod +x "$work/fake"
while read -r given wanted; do
    check
    QUORVEL=$work/fake sh "$repo/tools/quorvel-condition" "$given" >/dev/null 2>&1
    got=$?
    [ "$got" = "$wanted" ] || fail "wrapper, quorvel exiting with $given: status $got, wanted $wanted"
done <<'EOF'
1 0
0 1
255 255
2 255
127 255
kill 255
EOF
check
QUORVEL=$work/missing sh "$repo/tools/quorvel-condition" 12:00 12:00 >/dev/null 2>&1
got=$?
[ "$got" = 255 ] || fail "wrapper without a quorvel executable: status $got, wanted 255"

finish "${#ways[@]} ways"
