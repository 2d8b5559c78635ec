#!/usr/bin/env bash
# `cmake --install` as a user runs it, into a scratch folder (DESTDIR) with
# the prefix /usr/local: the files it installs, and the crontab line of
# README.md and the manual page run there as cron runs it, with
# PATH=/usr/bin:/bin and nothing else of this environment. The documented
# /usr/local is mapped into the scratch folder. The local clock is moved by a fixed-offset TZ (see
# wallclock_test.sh), well inside or outside the documented window.
# Usage: install_test.sh BUILD_DIR
set -u

build=$(cd "$1" && pwd) || exit 1
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

need "Debian package: cmake" cmake

root=$work/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi
prefix=$root/usr/local

# The pages of docs/, installed in docs/ beside the README.
doc_pages=()
for page in "$repo"/docs/*.md; do doc_pages+=("docs/$(basename "$page")"); done

# Exactly these files.
check
files=$(cd "$root" && find . ! -type d | sort)
want=$(printf '%s\n' ./usr/local/bin/quorvel ./usr/local/bin/quorvel-condition \
    ./usr/local/share/doc/quorvel/{CHANGELOG.md,LICENSE,README.md} "${doc_pages[@]/#/./usr/local/share/doc/quorvel/}" \
    ./usr/local/share/man/man1/quorvel-condition.1 ./usr/local/share/man/man1/quorvel.1 | sort)
[ "$files" = "$want" ] || fail "cmake --install installed:
$files
wanted:
$want"

# The component quorvel alone is all but the licence: the files of the
# Debian package, which tools/build-deb.sh only compresses and strips,
# adding Debian's copyright file and changelog beside them.
check
if DESTDIR=$work/deb cmake --install "$build" --prefix /usr --component quorvel >"$work/install.log" 2>&1; then
    files=$(cd "$work/deb" && find . ! -type d | sort)
    want=$(printf '%s\n' ./usr/bin/quorvel ./usr/bin/quorvel-condition ./usr/share/doc/quorvel/{CHANGELOG.md,README.md} \
        "${doc_pages[@]/#/./usr/share/doc/quorvel/}" ./usr/share/man/man1/quorvel-condition.1 \
        ./usr/share/man/man1/quorvel.1 | sort)
    [ "$files" = "$want" ] || fail "cmake --install --component quorvel installed:
$files
wanted:
$want"
else
    fail "cmake --install --component quorvel: $(cat "$work/install.log")"
fi
for program in quorvel quorvel-condition; do
    check
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# The files each installed manual page names under PREFIX (the licence)
# are installed there.
for page in "$prefix"/share/man/man1/*.1; do
    named=$(sed 's/\\-/-/g' "$page" | grep -oE 'PREFIX/[A-Za-z0-9_./-]*[A-Za-z0-9]' | sort -u)
    check
    [ -n "$named" ] || fail "$(basename "$page") names no file under PREFIX"
    while IFS= read -r path; do
        check
        [ -e "$prefix/${path#PREFIX/}" ] || fail "$(basename "$page") names $path, which cmake --install did not install"
    done <<<"$named"
done

# The user's job, which the line runs inside the window.
cat >"$prefix/bin/backup" <<EOF2
#!/bin/sh
echo ran >>"$work/backups"
EOF2
chmod +x "$prefix/bin/backup"

# zone_at HH:MM: a TZ whose local time is HH:MM now, give or take the
# seconds this test takes.
zone_at() {
    zone_for $((10#${1%:*} * 3600 + 10#${1#*:} * 60))
}

# The zones are reckoned with this run's clock: a clock moved for the whole
# run (moved_clock_test.sh) goes under `env -i` too.
keep_clock

# cron LINE HH:MM: runs the command of a crontab line at that local time, as
# cron does: /bin/sh -c with cron's environment. Its output is what cron
# would mail.
cron() {
    local command
    command=$(sed -E 's/^([^ ]+ +){5}//' <<<"$1")
    rm -f "$work/backups"
    env -i "${kept_clock[@]}" PATH=/usr/bin:/bin HOME="$work" LOGNAME=cron SHELL=/bin/sh \
        TZ="$(zone_at "$2")" /bin/sh -c "$command" >"$work/mail" 2>&1
}

# The crontab lines of both documents, roff escapes undone.
lines=$({
    grep -h '^\*/10 ' "$repo/README.md"
    sed -e 's/\\-/-/g' "$repo/docs/quorvel.1.in" | grep '^\*/10 '
})
check
[ "$(wc -l <<<"$lines")" -eq 2 ] || fail "wanted one crontab line in each document, found:
$lines"

while IFS= read -r line; do
    [ -n "$line" ] || continue
    # Full paths, so that cron's PATH does not matter.
    check
    grep -Eq '\$\(/[^ )]*/quorvel ' <<<"$line" || fail "the crontab line calls quorvel by name: $line"
    local_line=${line//\/usr\/local\//$prefix/}

    # Inside the window: the backup runs, and there is nothing to mail.
    check
    cron "$local_line" 12:00
    [ "$(cat "$work/backups" 2>/dev/null)" = ran ] && [ ! -s "$work/mail" ] ||
        fail "at 12:00 the backup did not run once, or cron mails: $(cat "$work/mail")"
    # Outside: nothing runs, nothing is mailed.
    check
    cron "$local_line" 20:00
    [ ! -e "$work/backups" ] && [ ! -s "$work/mail" ] ||
        fail "at 20:00 the backup ran, or cron mails: $(cat "$work/mail")"
    # A typo in the window: the usage block is mailed, nothing runs.
    check
    cron "${local_line/08:00 17:00/08:00 25:00}" 12:00
    [ ! -e "$work/backups" ] && grep -q '^quorvel version ' "$work/mail" ||
        fail "with a bad window, cron mails: $(cat "$work/mail")"
done <<<"$lines"

# quorvel-condition runs the quorvel beside it, with a PATH that holds none.
for row in "12:00 0 08:00 17:00" "20:00 1 08:00 17:00" "12:00 255 08:00 25:00"; do
    read -r at want args <<<"$row"
    read -r -a argv <<<"$args"
    check
    env -i "${kept_clock[@]}" PATH=/usr/bin:/bin TZ="$(zone_at "$at")" \
        "$prefix/bin/quorvel-condition" "${argv[@]}" >"$work/condition.out" 2>&1
    status=$?
    [ "$status" = "$want" ] || fail "quorvel-condition $args at $at: status $status, wanted $want: $(cat "$work/condition.out")"
done

finish "cmake --install"
