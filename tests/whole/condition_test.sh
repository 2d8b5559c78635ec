#!/usr/bin/env bash
# systemd's ExecCondition= runs a service on status 0, skips it on 1 to 254
# and fails it on 255 or a signal. Checks that src/quorvel-condition and
# the ExecCondition= line documented in README.md and quorvel(1) turn
# quorvel's answer into that: inside -> 0, outside -> 1, rejected -> 255,
# and that the report line or usage block still reaches the journal; and
# that the helper runs the quorvel installed beside it however it is
# called: through symbolic links, with sh from another folder, with a PATH
# that holds no quorvel, nor readlink.
# Usage: condition_test.sh path/to/quorvel VERSION
set -u

quorvel=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
version=$2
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
ways=("$repo/src/quorvel-condition")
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
usage=$(usage_block "$version")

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
    QUORVEL=$work/fake sh "$repo/src/quorvel-condition" "$given" >/dev/null 2>&1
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
QUORVEL=$work/missing sh "$repo/src/quorvel-condition" 12:00 12:00 >/dev/null 2>&1
got=$?
[ "$got" = 255 ] || fail "wrapper without a quorvel executable: status $got, wanted 255"

# --- However it is called ---------------------------------------------------

# The helper installed with a quorvel beside it that notes each run, and
# links to it made elsewhere, in a folder whose name has a blank: one
# absolute, and a chain of two relative ones.
prefix=$work/prefix/bin
home="$work/my home"
mkdir -p "$prefix" "$home/bin" "$home/links" "$home/elsewhere" "$work/no-readlink"
cp "$repo/src/quorvel-condition" "$prefix/"
chmod +x "$prefix/quorvel-condition"
{
    echo '#!/bin/sh'
    echo "echo ran >>$(single_quoted "$work/ran")"
    echo "exec $(single_quoted "$quorvel") \"\$@\""
} >"$prefix/quorvel"
chmod +x "$prefix/quorvel"
ln -s "$prefix/quorvel-condition" "$home/bin/qc"
ln -s ../links/qc "$home/bin/qc-chain"
ln -s ../../prefix/bin/quorvel-condition "$home/links/qc"
# A PATH with ls but without readlink, which some systems lack.
ln -s "$(command -v ls)" "$work/no-readlink/ls"

# The cases' zones are reckoned with this run's clock: a clock moved for the
# whole run (moved_clock_test.sh) goes under `env -i` too.
keep_clock

# call WAY TZ ARGS...: runs the helper as a user or a service would, with
# cron's PATH (which holds no quorvel) and nothing else of this environment.
call() {
    local way=$1 tz=$2 cron=(env -i "${kept_clock[@]}" PATH=/usr/bin:/bin TZ="$2")
    shift 2
    case $way in
    absolute_link) (cd "$home/elsewhere" && "${cron[@]}" "$home/bin/qc" "$@") ;;
    relative_links) (cd "$home/elsewhere" && "${cron[@]}" "$home/bin/qc-chain" "$@") ;;
    links_without_readlink)
        (cd "$home/elsewhere" && env -i "${kept_clock[@]}" PATH="$work/no-readlink" TZ="$tz" \
            "$home/bin/qc-chain" "$@")
        ;;
    sh_path_from_elsewhere) (cd "$home/elsewhere" && "${cron[@]}" sh ../../prefix/bin/quorvel-condition "$@") ;;
    sh_name_in_its_folder) (cd "$prefix" && "${cron[@]}" sh quorvel-condition "$@") ;;
    sh_link_name) (cd "$home/bin" && "${cron[@]}" sh qc-chain "$@") ;;
    esac
}

called=(absolute_link relative_links links_without_readlink sh_path_from_elsewhere
    sh_name_in_its_folder sh_link_name)
for way in "${called[@]}"; do
    while IFS='|' read -r at status want args; do
        read -r -a argv <<<"$args"
        check
        rm -f "$work/ran"
        call "$way" "$(zone_for $((10#${at%:*} * 3600)))" "${argv[@]}" >"$work/out" 2>&1
        got=$?
        [ "$got" = "$status" ] || fail "$way $args at $at: status $got, wanted $status: $(cat "$work/out")"
        grep -qF "$want" "$work/out" || fail "$way $args at $at wrote: $(cat "$work/out")"
        [ "$(cat "$work/ran" 2>/dev/null)" = ran ] || fail "$way $args: the quorvel beside the helper did not run"
    done <<'EOF'
12:00|0|is between Start-Time(08:00) and End-Time(17:00).|08:00 17:00
20:00|1|is not between Start-Time(08:00) and End-Time(17:00).|08:00 17:00
12:00|255|quorvel version |08:00 25:00
EOF
done

finish "${#ways[@]} ways, and called ${#called[@]} ways"
