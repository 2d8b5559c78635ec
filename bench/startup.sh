#!/usr/bin/env bash
# Start-up cost of one whole quorvel run, which is all a scheduler pays for,
# in a cron-like environment (env -i with HOME, LOGNAME, PATH, SHELL), once
# with TZ unset (the system's zone, /etc/localtime) and once with
# TZ=America/New_York (a zone file with daylight saving), or with the TZ set
# here instead of the second:
#   - median wall time with hyperfine, in one run with the floor (a static
#     executable with no C library that only makes the exit system call: no
#     process can cost less) and /bin/true;
#   - instructions executed, from _start to exit, under callgrind;
#   - the executable's size;
#   - peak resident memory with GNU time, against /bin/true.
# Then the instructions of one run for each form of TZ: unset, a zone file,
# a built-in zone (with an empty TZDIR), rule strings and a misspelt name;
# with TABLE=all, every name of the built-in table with an empty TZDIR too,
# of which it shows the cheapest, the median and the dearest (ten minutes).
# A measurement, not a test: it prints the figures it judges by, the goals
# beside them, and exits 0 whatever they are.
#
# The executable is copied to a path of fixed length first: the kernel puts
# the path on the new process's stack, and musl's start-up reads it, so the
# count of instructions moves with the path's length (some 150 between a
# short path and a build folder's).
#
# Usage: bench/startup.sh [path/to/quorvel]
# Without a path it builds the linux-x86_64 preset (static, musl) and
# measures that. RUNS (default 2000) sets the hyperfine runs per command.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
    built=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
    (cd "$root" && cmake --preset linux-x86_64 >/dev/null && cmake --build --preset linux-x86_64 >/dev/null)
    built=$root/build/linux-x86_64/src/quorvel
fi
runs=${RUNS:-2000}

for tool in hyperfine valgrind cc awk python3; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "$tool is not installed (Debian packages: hyperfine valgrind time gcc python3)"
        exit 1
    }
done
[ -x /usr/bin/time ] || {
    echo "/usr/bin/time (GNU time, Debian package: time) is not installed"
    exit 1
}

# Not under TMPDIR, whose length varies: /tmp/quorvel-bench.XXXXXX/quorvel.
work=$(mktemp -d /tmp/quorvel-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
quorvel=$work/quorvel
cp "$built" "$quorvel"
mkdir "$work/empty"

# --- the floor ---------------------------------------------------------------
case $(uname -m) in
x86_64) printf '.globl _start\n_start:\n\tmov $60, %%eax\n\txor %%edi, %%edi\n\tsyscall\n' ;;
aarch64) printf '.globl _start\n_start:\n\tmov x0, #0\n\tmov x8, #93\n\tsvc #0\n' ;;
*)
    echo "no floor for $(uname -m)"
    exit 1
    ;;
esac >"$work/floor.S"
cc -nostdlib -static -o "$work/floor" "$work/floor.S"
floor=$work/floor

base_env=(env -i HOME=/ LOGNAME="${LOGNAME:-root}" PATH=/usr/bin:/bin SHELL=/bin/sh)
size=$(stat -c %s "$quorvel")
echo "executable:  $built ($(file -b "$quorvel" 2>/dev/null | cut -d, -f1-2 || true)), run as $quorvel"

# Equal bounds make the empty window: the run reads the clock and the zone,
# and prints the report, like any other, and always exits 0.
args=(12:00 12:00)

# measure [TZ]: the whole table for one setting of TZ (none: unset).
measure() {
    cron=("${base_env[@]}")
    [ $# -gt 0 ] && cron+=("TZ=$1")
    echo
    echo "one run:     $("${cron[@]}" "$quorvel" "${args[@]}")"
    echo "environment: ${cron[*]:2}"
    echo

    # --- wall time -----------------------------------------------------------
    # -N: no intermediate shell, so each figure is the process alone.
    # hyperfine's own summary compares means, which a few slow outliers
    # sway; only the medians are reported and judged. Its warnings about
    # outliers, which the medians are immune to, go to a log that is shown
    # only if it fails.
    "${cron[@]}" "$(command -v hyperfine)" -N --style none --warmup 100 --runs "$runs" \
        --export-csv "$work/times.csv" "$floor" "$quorvel ${args[*]}" /bin/true >"$work/hyperfine.log" 2>&1 ||
        { cat "$work/hyperfine.log"; exit 1; }
    # The CSV's columns: command,mean,stddev,median,user,system,min,max (seconds).
    read -r floor_us quorvel_us true_us < <(awk -F, 'NR > 1 { printf "%.1f ", $4 * 1e6 } END { print "" }' "$work/times.csv")

    # --- instructions --------------------------------------------------------
    report_instructions=$(instructions "$quorvel" "${args[@]}")
    qualified_instructions=$(instructions "$quorvel" DOW:1 08:00 DOW:5 17:00)

    # --- peak memory ---------------------------------------------------------
    quorvel_rss=$(peak_rss "$quorvel" "${args[@]}")
    true_rss=$(peak_rss /bin/true)

    # --- verdicts ------------------------------------------------------------
    awk -v q="$quorvel_us" -v f="$floor_us" -v t="$true_us" -v n="$report_instructions" \
        -v nq="$qualified_instructions" -v s="$size" -v rq="$quorvel_rss" -v rt="$true_rss" -v runs="$runs" '
        function met(ok) { return ok ? "met" : "NOT MET" }
        BEGIN {
            printf "%-30s %-32s %-22s %s\n", "measure", "figure", "goal", ""
            printf "%-30s %-32s %-22s %s\n", "median wall time (" runs " runs)",
                   sprintf("%.1f us = %.2f x floor", q, q / f), "at most 1.30 x floor", met(q <= 1.3 * f)
            printf "%-30s %-32s\n", "  floor, /bin/true", sprintf("%.1f us, %.1f us", f, t)
            printf "%-30s %-32s %-22s %s\n", "instructions, report run", n, "at most 8000", met(n <= 8000)
            printf "%-30s %-32s\n", "  qualified window", nq
            printf "%-30s %-32s %-22s %s\n", "size", s " bytes", "at most 65536", met(s <= 65536)
            printf "%-30s %-32s %-22s %s\n", "peak resident memory",
                   rq " KiB (/bin/true " rt " KiB)", "at most /bin/true", met(rq <= rt)
        }'
}

instructions() {
    "${cron[@]}" "$(command -v valgrind)" --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" \
        >/dev/null 2>&1 || true
    awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out"
}

# The largest maximum resident set size over a few runs, in KiB.
peak_rss() {
    local most=0 kib
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        kib=$("${cron[@]}" /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
        [ "$kib" -gt "$most" ] && most=$kib
    done
    echo "$most"
}

# form LABEL [SETTING...]: the instructions of one report run with the
# settings (TZ=..., TZDIR=...), against the goal.
form() {
    local label=$1 count
    shift
    cron=("${base_env[@]}" "$@")
    count=$(instructions "$quorvel" "${args[@]}")
    awk -v l="$label" -v n="$count" \
        'BEGIN { printf "%-42s %-8s %-14s %s\n", l, n, "at most 8000", n <= 8000 ? "met" : "NOT MET" }'
}

# The names of the built-in table, as the script reads them from its data.
zone_names() {
    python3 "$root/tools/make-zone-table.py" --names "$root/zone-table/zone_table_data.cpp"
}

# Every name as a built-in zone: the cheapest, the median and the dearest.
every_table_name() {
    local name
    zone_names | while IFS= read -r name; do
        cron=("${base_env[@]}" "TZ=$name" "TZDIR=$work/empty")
        echo "$(instructions "$quorvel" "${args[@]}") $name"
    done | sort -n | awk '{ n[NR] = $1; z[NR] = $2 }
        END { if (NR == 0) exit
              printf "%-42s %s (%s)\n", "  table, cheapest of " NR " names", n[1], z[1]
              m = int((NR + 1) / 2)
              printf "%-42s %s (%s)\n", "  table, median", n[m], z[m]
              printf "%-42s %s (%s)\n", "  table, dearest", n[NR], z[NR] }'
}

measure
measure "${TZ:-America/New_York}"
echo
echo "instructions of one report run, for each form of TZ:"
form "TZ unset (/etc/localtime)"
form "a zone file: America/New_York" TZ=America/New_York
form "built in (empty TZDIR): Europe/Berlin" TZ=Europe/Berlin "TZDIR=$work/empty"
form "rule: CET-1CEST,M3.5.0,M10.5.0/3" TZ=CET-1CEST,M3.5.0,M10.5.0/3
form "rule: EST5EDT,M3.2.0,M11.1.0" TZ=EST5EDT,M3.2.0,M11.1.0
form "rule: NZST-12NZDT,M9.5.0,M4.1.0/3" TZ=NZST-12NZDT,M9.5.0,M4.1.0/3
form "misspelt: Europe/Berln" TZ=Europe/Berln
if [ "${TABLE:-}" = all ]; then
    every_table_name
fi
echo
echo "where the instructions go: valgrind --tool=callgrind --callgrind-out-file=cg.out QUORVEL 12:00 12:00"
echo "                           callgrind_annotate --inclusive=yes cg.out (on an unstripped build)"
