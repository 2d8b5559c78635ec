#!/usr/bin/env bash
# Renders the built manual pages with every formatter that is installed and
# fails on any warning, and checks that the build stamped the version in
# and that the pages carry one date.
# Usage: man_lint.sh VERSION path/to/quorvel.1 [path/to/other.1...]
set -u

version=$1
shift
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# lint_page PAGE FORMATTER...: FORMATTER, given the page, says nothing and
# exits with 0.
lint_page() {
    local page=$1 report status
    shift
    report=$("$@" "$page" 2>&1)
    status=$?
    if [ "$status" -ne 0 ] || [ -n "$report" ]; then fail "$(basename "$page"): $1 (status $status): $report"; fi
}

formatters=0
command -v groff >/dev/null 2>&1 && formatters=$((formatters + 1))
command -v mandoc >/dev/null 2>&1 && formatters=$((formatters + 1))
if [ "$formatters" -eq 0 ]; then
    echo "neither groff nor mandoc is installed (Debian packages: groff-base, mandoc)"
    # Skipped on a machine without them; the strict setting (QUORVEL_STRICT=1,
    # see skip in tests/lib.sh) must have one.
    [ "${QUORVEL_STRICT:-}" = 1 ] && exit 1
    exit 77
fi

for page; do
    if grep -n '@[A-Za-z_]*@' "$page"; then
        fail "$(basename "$page"): placeholders left unsubstituted (install the configured page, not the .in file)"
    fi
    # The title is the page's name in capitals: quorvel-condition.1 is
    # QUORVEL-CONDITION.
    title=$(basename "$page" .1 | tr '[:lower:]' '[:upper:]')
    grep -q "^\.TH $title 1 .* \"quorvel $version\"" "$page" ||
        fail "$(basename "$page"): the title line does not name $title and version $version: $(grep '^\.TH' "$page")"
    # -ww: every warning; -z: format but discard the output.
    command -v groff >/dev/null 2>&1 && lint_page "$page" groff -ww -man -z
    # The lint output includes style messages, which count as failures too.
    command -v mandoc >/dev/null 2>&1 && lint_page "$page" mandoc -T lint -W style
done

# The pages of one release carry one date: the date of the release.
dates=$(for page; do awk '$1 == ".TH" { print $4 }' "$page"; done | sort -u)
[ "$(wc -l <<<"$dates")" = 1 ] || fail "the pages give different dates: $(tr '\n' ' ' <<<"$dates")"

echo "$# page(s), $formatters formatter(s), $failures failure(s)"
[ "$failures" -eq 0 ]
