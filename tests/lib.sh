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

# skip MESSAGE: the test cannot run here. A developer machine without a tool
# skips it (77, which CTest reports as skipped); CI must have every tool.
skip() {
    echo "$*"
    [ "${CI:-}" = true ] && exit 1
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

# For tests that fake the clock with libfaketime. A sanitized build's
# allocator reads the clock the first time it maps memory, which can happen
# before libfaketime has initialised; libfaketime then allocates to finish,
# and the process deadlocks on the allocator's lock. Without its release-to-
# OS timer the allocator never reads the clock.
need_faketime() {
    need "Debian package: faketime" faketime
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1"
}

# Shows a file with its line ends visible (\r, and $ for the line feed).
visible() { sed -n l "$1" | head -20; }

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
