#!/usr/bin/env bash
# The README's steps for installing a Linux tarball, followed as written
# against the published files: SHA256SUMS checked with --ignore-missing
# beside the one tarball downloaded, unpacked and installed, with
# /usr/local mapped into a scratch folder and without sudo. Then the
# installed quorvel and quorvel-condition run with cron's PATH, and the
# manual page is in place.
# Usage: tarball_install_test.sh DIST_DIR VERSION
# The tarball is this machine's: x86_64 or arm64.
set -u

dist=$(cd "$1" && pwd) || exit 1
version=$2
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

need "Debian package: coreutils" sha256sum install
case $(uname -m) in
x86_64) target=x86_64 ;;
aarch64) target=arm64 ;;
*) skip "no tarball for a $(uname -m) machine to install here" ;;
esac
tarball=quorvel-$version-linux-$target.tar.gz

# The user's folder: the tarball and SHA256SUMS, nothing else.
mkdir -p "$work/download" "$work/usr-local/bin"
cp "$dist/$tarball" "$dist/SHA256SUMS" "$work/download/" || exit 1

steps=$(awk '/^### Linux: a tarball/ { section = 1 } section && /^```sh$/ { block = 1; next }
    block && /^```$/ { exit } block' "$repo/README.md")
check
[ -n "$steps" ] || fail "README.md has no steps under 'Linux: a tarball'"
steps=$(sed -e 's/^sudo //' -e "s|/usr/local/|$work/usr-local/|g" \
    -e "s/^v=[^ ]* t=[^ ]*/v=$version t=$target/" <<<"$steps")
check
(cd "$work/download" && bash -e -c "$steps") >"$work/steps.log" 2>&1 ||
    fail "the README's steps failed: $(cat "$work/steps.log")"
check
grep -qx "$tarball: OK" "$work/steps.log" || fail "sha256sum did not check the tarball: $(cat "$work/steps.log")"

for page in quorvel.1 quorvel-condition.1; do
    check
    [ -f "$work/usr-local/share/man/man1/$page" ] || fail "no share/man/man1/$page installed"
done
check_packaged_runs "$version" env -i PATH=/usr/bin:/bin "$work/usr-local/bin/quorvel"
# The helper finds the quorvel beside it; the empty window is outside (1).
check
env -i PATH=/usr/bin:/bin "$work/usr-local/bin/quorvel-condition" 12:00 12:00 >"$work/condition.out" 2>&1
status=$?
[ "$status" = 1 ] || fail "the installed quorvel-condition 12:00 12:00: status $status: $(cat "$work/condition.out")"

finish "$tarball installed as the README says"
