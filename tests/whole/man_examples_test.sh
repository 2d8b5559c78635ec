#!/usr/bin/env bash
# Every example block (.EX to .EE) of the manual pages, which are read
# offline and so keep their own copies of the README's recipes, runs here as
# a reader would run it, with the clock faked: the report lines, the sh
# recipe, the crontab line, each ExecCondition= line and the zone check.
# The copies are held to their originals as well: the sh recipe, the
# crontab line and the cmd.exe and PowerShell lines to the README's (whose
# cmd.exe line runs under Wine), the zone check to docs/time-zones.md's.
# A block this test does not know fails it. Then the facts about TZ that
# the page states in short are held to docs/time-zones.md, which states
# them in full.
# Usage: man_examples_test.sh path/to/quorvel
set -u

quorvel=$1
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
pages=("$repo/docs/quorvel.1.in" "$repo/docs/quorvel-condition.1.in")
. "$(dirname "$0")/../lib.sh"

need_faketime

# The roff escapes the pages use in examples, undone.
unroff() { sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g' -e 's/\\(rs/\\/g' -e 's/\\%//g' -e 's/\\e/\\/g'; }

# blocks PAGE: each example block of the page, its lines as a reader sees
# them, blocks apart by a line holding a form feed.
blocks() { awk '/^\.EE$/ { print "\f"; on = 0 } on { print } /^\.EX$/ { on = 1 }' "$1" | unroff; }

# fenced FILE HEADING LANGUAGE: the first block of that language under the
# heading (the whole heading line).
fenced() {
    awk -v heading="$2" -v open="\`\`\`$3" '$0 == heading { section = 1; next }
        section && $0 == open { code = 1; next }
        code && /^```$/ { exit }
        code' "$1"
}

line() { printf 'Now(%s) is %sbetween Start-Time(%s) and End-Time(%s).' "$@"; }

mkdir "$work/bin"
faked_executable "$work/bin/quorvel" "$quorvel"
{
    echo '#!/bin/sh'
    # shellcheck disable=SC2016 # expanded by the job
    echo 'echo "$(basename "$0")" >>"$MARKS"'
} >"$work/bin/job"
chmod +x "$work/bin/job"
ln -s job "$work/bin/nightly-job"
ln -s job "$work/bin/backup"
usage=$("$quorvel" 2>/dev/null)
night=1797290100 # Monday 14 December 2026, 23:15 UTC
noon=1797249600  # the same day at 12:00

# run_at EPOCH COMMAND...: COMMAND, a script, with the clock at EPOCH, the
# faked quorvel and the jobs first on the PATH, in UTC; stdout to
# $work/out, stderr to $work/err, the jobs' marks in $work/marks.
run_at() {
    local epoch=$1
    shift
    rm -f "$work/marks"
    PATH="$work/bin:$PATH" MARKS="$work/marks" TZ=UTC \
        fake_clock_around "$epoch" "$@" >"$work/out" 2>"$work/err"
}
marks() { cat "$work/marks" 2>/dev/null || echo -; }

# report_lines BLOCK: each line is quorvel's report at the time it shows.
report_lines() {
    local text now not start end epoch
    while IFS= read -r text; do
        [[ "$text" =~ ^Now\(([0-9:]+)\)\ is\ (not\ )?between\ Start-Time\(([0-9:]+)\)\ and\ End-Time\(([0-9:]+)\)\.$ ]] || {
            fail "not a report line: $text"
            continue
        }
        now=${BASH_REMATCH[1]} not=${BASH_REMATCH[2]} start=${BASH_REMATCH[3]} end=${BASH_REMATCH[4]}
        epoch=$(date -u -d "2026-12-14 $now" +%s)
        check
        [ "$(TZ=UTC fake_clock "$epoch" "$quorvel" "$start" "$end")" = "$(line "$now" "$not" "$start" "$end")" ] ||
            fail "the page shows '$text', quorvel writes otherwise at $now"
    done <<<"$1"
}

# sh_recipe BLOCK: the README's recipe, and it works as the page says,
# under sh -e and plain sh: inside the job runs, outside nothing, bad
# arguments show the usage block on stderr and stop with 1.
sh_recipe() {
    local script row epoch window want_status want_mark options
    check
    # shellcheck disable=SC2016 # the heading's backquotes
    [ "$1" = "$(fenced "$repo/README.md" '### sh, and scripts under `set -e`' sh)" ] ||
        fail "the sh recipe is not the README's: $1"
    for row in "$night|22:00 06:00|0|nightly-job" "$noon|22:00 06:00|0|-" "$noon|22:00 25:00|1|-"; do
        IFS='|' read -r epoch window want_status want_mark <<<"$row"
        script=${1//22:00 06:00/$window}
        for options in -e +e; do
            check
            run_at "$epoch" sh "$options" -c "$script"
            local status=$?
            [ "$status" = "$want_status" ] && [ "$(marks)" = "$want_mark" ] && [ ! -s "$work/out" ] ||
                fail "the sh recipe (sh $options, $window at @$epoch): status $status, jobs $(marks)"
            if [ "$want_status" = 1 ]; then
                [ "$(cat "$work/err")" = "$usage" ] || fail "the sh recipe: stderr is not the usage block"
            fi
        done
    done
}

# cron_line BLOCK: the README's line, and its command, run as cron runs it
# with the two programs where the line names them: the backup runs inside
# the window only, and bad arguments print the usage block for cron to mail.
cron_line() {
    local command row epoch window want_out want_mark
    check
    [ "$1" = "$(grep -h '^\*/10 ' "$repo/README.md")" ] || fail "the crontab line is not the README's: $1"
    command=$(sed -E 's/^([^ ]+ +){5}//' <<<"$1")
    command=${command//\/usr\/local\/bin\//$work/bin/}
    for row in "$noon|08:00 17:00|backup|" "$night|08:00 17:00|-|" "$noon|08:00 25:00|-|usage"; do
        IFS='|' read -r epoch window want_mark want_out <<<"$row"
        check
        run_at "$epoch" sh -c "${command//08:00 17:00/$window}"
        [ "$want_out" = usage ] && want_out=$usage
        [ "$(marks)" = "$want_mark" ] && [ "$(cat "$work/out")" = "$want_out" ] && [ ! -s "$work/err" ] ||
            fail "the crontab line ($window at @$epoch): jobs $(marks), output: $(cat "$work/out" "$work/err")"
    done
}

# unit BLOCK: a unit's lines; each ExecCondition= runs, and gives systemd
# 0 inside (run), 1 outside (skip) and 255 on bad arguments (fail).
unit() {
    local text value script row epoch window want status
    while IFS= read -r text; do
        case $text in
        '[Service]' | Type=oneshot | ExecStart=/usr/local/bin/backup) continue ;;
        ExecCondition=*) value=${text#ExecCondition=} ;;
        *)
            fail "a unit line this test does not know: $text"
            continue
            ;;
        esac
        for row in "$noon|08:00 17:00|0" "$night|08:00 17:00|1" "$noon|08:00 25:00|255"; do
            IFS='|' read -r epoch window want <<<"$row"
            check
            case $value in
            "/bin/sh -c '"*"'")
                # systemd reads $$ as $.
                script=${value#/bin/sh -c \'}
                script=${script%\'}
                script=${script//\$\$/\$}
                run_at "$epoch" sh -c "${script//08:00 17:00/$window}"
                ;;
            */quorvel-condition\ 08:00\ 17:00)
                # shellcheck disable=SC2086 # the window's two words
                QUORVEL=$work/bin/quorvel run_at "$epoch" sh "$repo/src/quorvel-condition" $window
                ;;
            *)
                fail "an ExecCondition= this test does not know: $value"
                break
                ;;
            esac
            status=$?
            [ "$status" = "$want" ] || fail "$text ($window at @$epoch): status $status, wanted $want"
        done
    done <<<"$1"
}

# zone_check BLOCK: docs/time-zones.md's check, which lets a zone through
# and stops a folder, a file that is no zone and a missing name.
zone_check() {
    local row zone is_zone script
    check
    [ "$1" = "$(fenced "$repo/docs/time-zones.md" '## Checking a zone name' sh)" ] ||
        fail "the zone check is not docs/time-zones.md's: $1"
    make_check_zones "$work/zoneinfo"
    for row in "Test/Plus2 1" "Test 0" "zone.tab 0" "Test/Missing 0"; do
        read -r zone is_zone <<<"$row"
        check
        # shellcheck disable=SC2001 # the whole line, whatever its value
        script=$(sed "s|^zone=.*|zone=$zone|" <<<"$1")
        TZDIR=$work/zoneinfo run_at "$noon" sh -c "$script"
        local status=$?
        if [ "$is_zone" = 1 ]; then
            [ "$status" = 1 ] && [ "$(cat "$work/out")" = "$(line 14:00 '' 08:00 17:00)" ] ||
                fail "the zone check with the zone $zone: status $status, $(cat "$work/out" "$work/err")"
        else
            [ "$status" = 1 ] && [ ! -s "$work/out" ] && [ "$(cat "$work/err")" = "no such zone: $zone" ] ||
                fail "the zone check with $zone: status $status, $(cat "$work/out" "$work/err")"
        fi
    done
}

# same_as_readme BLOCK LANGUAGE: the README's block of that language under
# its cmd.exe and PowerShell heading.
same_as_readme() {
    check
    [ "$1" = "$(fenced "$repo/README.md" '### cmd.exe and PowerShell' "$2")" ] ||
        fail "the $2 lines are not the README's: $1"
}

blocks_run=0
for page in "${pages[@]}"; do
    while IFS= read -r -d $'\f' block; do
        block=${block#$'\n'}
        block=${block%$'\n'}
        [ -n "$block" ] || continue
        blocks_run=$((blocks_run + 1))
        case $block in
        Now\(*) report_lines "$block" ;;
        status=0*) sh_recipe "$block" ;;
        '*/10 '*) cron_line "$block" ;;
        '[Service]'* | ExecCondition=*) unit "$block" ;;
        zone=*) zone_check "$block" ;;
        'quorvel.exe 22:00 06:00 >nul'*) same_as_readme "$block" bat ;;
        'quorvel.exe 22:00 06:00 | Out-Null'*) same_as_readme "$block" powershell ;;
        *) fail "$(basename "$page"): an example this test does not run: $block" ;;
        esac
    done < <(blocks "$page")
done
check
[ "$blocks_run" -ge 9 ] || fail "only $blocks_run example blocks found in the pages"

# The page's short account of TZ and of its zone check, held to
# docs/time-zones.md: each pair is what the page says (its text as mandoc
# renders it) and what the full text says of the same fact. A change to one
# side must be made to the other.
need "Debian package: mandoc" mandoc
rendered=$(sed "s/@PROJECT_VERSION@/0/" "${pages[0]}" | mandoc -T ascii -O width=1000 | col -b | tr -s ' \t\n' '   ')
full=$(tr -s ' \n' '  ' <"$repo/docs/time-zones.md")
while IFS='|' read -r said stated; do
    [ -n "$said" ] || continue
    check
    grep -qF -- "$said" <<<"$rendered" || fail "the manual page no longer says: $said"
    grep -qF -- "$stated" <<<"$full" || fail "docs/time-zones.md no longer says: $stated"
done <<'PAIRS'
Unset, it means the system's zone (/etc/localtime)|`TZ` unset: the system's zone, `/etc/localtime`.
set but empty, the zone named Universal under TZDIR, which is UTC unless another zone was put there|Set but empty (`TZ=`): the zone named `Universal` under `TZDIR`, which is UTC unless someone put another zone there
TZ=: alone is UTC.|`TZ=:` alone is UTC.
A leading : is dropped.|A leading `:` is dropped.
A value that starts with / is a zone file, read as it stands.|A value that starts with `/` is a zone file.
The check needs the zone database: on a machine without one it refuses every name, although the zones built into quorvel answer for them.|The check needs the zone database: on a machine without one it refuses every name, although Quorvel knows them all
its first type of standard time before its first change|before a zone's first change, and in a zone without changes, its first type of standard time
its footer rule after its last change|the footer rule after its last change
since Windows keeps no zone files|Windows keeps no zone files
the C runtime's own form (TZ=EST5EDT, TZ=IST-5:30) included|The C runtime's own form, `tzn[+|-]hh[:mm[:ss]][dzn]`, is one of them
With TZ unset or empty, the time zone is the one set in Windows|`TZ` unset or empty: the zone set in Windows
PAIRS

finish "$blocks_run example blocks of the manual pages"
