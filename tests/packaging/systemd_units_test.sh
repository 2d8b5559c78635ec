#!/usr/bin/env bash
# The systemd units of README.md, installed as a user installs them, pass
# `systemd-analyze verify`, which also checks that every program they run
# exists and is executable: once against a .deb-like install (prefix /usr,
# quorvel-condition in /usr/bin), once against `cmake --install`'s
# /usr/local. Each install goes to a scratch root with the system's own
# unit files, which verify --root reads instead of the machine's.
# Usage: systemd_units_test.sh BUILD_DIR
set -u

build=$(cd "$1" && pwd) || exit 1
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

need "Debian package: systemd" systemd-analyze
need "Debian package: cmake" cmake
units=
for dir in /usr/lib/systemd/system /lib/systemd/system; do
    [ -f "$dir/sysinit.target" ] && units=$dir && break
done
[ -n "$units" ] || skip "no systemd unit files (sysinit.target) on this machine"

# The README's unit files: each ini block whose first line names its file
# (# /etc/systemd/system/NAME).
mkdir "$work/documented"
awk -v dir="$work/documented" '
    /^```ini$/ { block = 1; file = ""; next }
    /^```$/ { block = 0; next }
    block && !file && /^# \/etc\/systemd\/system\// { file = dir "/" substr($0, 23); next }
    block && file { print > file }
' "$repo/README.md"
check
[ -f "$work/documented/backup.service" ] && [ -f "$work/documented/backup.timer" ] ||
    fail "README.md shows no backup.service and backup.timer: $(ls "$work/documented")"
check
grep -q '^ExecCondition=/usr/local/bin/quorvel-condition ' "$work/documented/backup.service" ||
    fail "backup.service does not run /usr/local/bin/quorvel-condition"

# root PREFIX: a scratch root holding the install under PREFIX, the user's
# backup script, /bin/sh and the system's unit files.
root() {
    local root=$work/root$1
    DESTDIR=$root cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 || {
        cat "$work/install.log"
        echo "FAIL: cmake --install --prefix $1"
        exit 1
    }
    mkdir -p "$root/usr/local/bin" "$root/bin" "$root/usr/lib/systemd" "$root/etc/systemd/system"
    printf '#!/bin/sh\n' >"$root/usr/local/bin/backup"
    chmod +x "$root/usr/local/bin/backup"
    cp -L /bin/sh "$root/bin/sh"
    cp -R "$units" "$root/usr/lib/systemd/system"
    echo "$root"
}

# verify ROOT FILE...: the units, put in ROOT's /etc/systemd/system, pass.
verify() {
    local root=$1 file names=()
    shift
    for file; do
        cp "$file" "$root/etc/systemd/system/"
        names+=("/etc/systemd/system/${file##*/}")
    done
    systemd-analyze verify --root="$root" "${names[@]}" >"$work/verify.out" 2>&1
}

# As documented, against cmake --install's /usr/local.
local_root=$(root /usr/local)
check
verify "$local_root" "$work/documented/backup.service" "$work/documented/backup.timer" ||
    fail "systemd-analyze verify, /usr/local: $(cat "$work/verify.out")"

# The service with the README's other ExecCondition= line, the shell one.
mkdir "$work/shell"
shell_line=$(grep "^ExecCondition=/bin/sh -c '" "$repo/README.md")
check
[ "$(wc -l <<<"$shell_line")" -eq 1 ] || fail "wanted one ExecCondition=/bin/sh line in README.md: $shell_line"
awk -v line="$shell_line" '/^ExecCondition=/ { print line; next } { print }' \
    "$work/documented/backup.service" >"$work/shell/backup.service"
check
verify "$local_root" "$work/shell/backup.service" ||
    fail "systemd-analyze verify, the shell line: $(cat "$work/verify.out")"

# With the .deb's path, as the README says, against an install under /usr.
mkdir "$work/deb"
sed 's|/usr/local/bin/quorvel|/usr/bin/quorvel|' "$work/documented/backup.service" >"$work/deb/backup.service"
usr_root=$(root /usr)
check
verify "$usr_root" "$work/deb/backup.service" "$work/documented/backup.timer" ||
    fail "systemd-analyze verify, /usr: $(cat "$work/verify.out")"

# The checks are real: a unit whose helper is not installed fails.
check
verify "$usr_root" "$work/documented/backup.service" &&
    fail "systemd-analyze verify passed a unit whose /usr/local/bin/quorvel-condition is missing"

finish "systemd units"
