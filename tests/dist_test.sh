#!/usr/bin/env bash
# Checks the release artifacts that tools/dist.sh made, as a user gets them:
# the five files and their checksums, the archives' folders and file lists,
# owners and modes, the executables' targets, and that they run.
# The .deb is checked in depth by package_test.sh.
# Usage: dist_test.sh DIST_DIR VERSION
set -u

dist=$(cd "$1" && pwd) || exit 1
version=$2
. "$(dirname "$0")/lib.sh"

for tool in tar unzip sha256sum readelf od dpkg-deb; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "$tool is not installed"
        exit 1
    }
done

linux=(quorvel-$version-linux-x86_64 quorvel-$version-linux-arm64)
windows=quorvel-$version-windows-x86_64
deb=quorvel_${version}_amd64.deb

check
want=$(printf '%s\n' "${linux[0]}.tar.gz" "${linux[1]}.tar.gz" "$deb" "$windows.zip" SHA256SUMS | LC_ALL=C sort)
have=$(ls -A "$dist" | LC_ALL=C sort)
[ "$have" = "$want" ] || fail "dist/ holds:
$have
wanted:
$want"

check
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
check
listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)
[ "$listed" = "$(grep -vx SHA256SUMS <<<"$want")" ] || fail "SHA256SUMS lists: $listed"

# entries NAME LIST: LIST (one path per line) is exactly NAME/ and the four
# files in it.
entries() {
    local name=$1 list=$2 exe=$3 manual=$4
    local wanted
    wanted=$(printf '%s\n' "$name/" "$name/LICENSE" "$name/README.md" "$name/$exe" "$name/$manual" | LC_ALL=C sort)
    [ "$(LC_ALL=C sort <<<"$list")" = "$wanted" ] || fail "$name holds:
$list
wanted:
$wanted"
}

machines=("Advanced Micro Devices X86-64" AArch64)
for i in 0 1; do
    name=${linux[$i]}
    check
    entries "$name" "$(tar -tzf "$dist/$name.tar.gz")" quorvel quorvel.1
    check
    listing=$(tar -tvzf "$dist/$name.tar.gz" --numeric-owner)
    owners=$(awk '{ print $2 }' <<<"$listing" | sort -u)
    [ "$owners" = 0/0 ] || fail "$name: owners $owners"
    [ "$(awk -v f="$name/quorvel" '$6 == f { print $1 }' <<<"$listing")" = -rwxr-xr-x ] ||
        fail "$name: executable mode: $listing"
    tar -xzf "$dist/$name.tar.gz" -C "$work"
    exe=$work/$name/quorvel
    check
    readelf -h "$exe" | grep -q "Machine: *${machines[$i]}" || fail "$name: $(readelf -h "$exe" | grep Machine)"
    readelf -l "$exe" | grep -q INTERP && fail "$name: not static"
    check
    grep -q "^\.TH QUORVEL 1 .* \"quorvel $version\"" "$work/$name/quorvel.1" || fail "$name: manual page version"
done

# The x86_64 executables run here, the arm64 one where qemu-user is: each
# at once, at chosen times of day, and in zones made for the test and
# broken ones, against date. The Windows one is the windows preset's, byte
# for byte, and tested there.
# whole [EMULATOR] EXE: all of these for one executable.
whole() {
    check_packaged_runs "$version" "$@"
    check
    bash "$(dirname "$0")/wallclock_test.sh" "${@: -1}" "${@:1:$#-1}" >"$work/wallclock.log" 2>&1 ||
        fail "wallclock test of $*: $(cat "$work/wallclock.log")"
    local part
    for part in made bad; do
        check
        bash "$(dirname "$0")/zone_whole_test.sh" "$part" "${@: -1}" "${@:1:$#-1}" \
            >"$work/zone.log" 2>&1 || fail "zone test ($part) of $*: $(tail -n 25 "$work/zone.log")"
    done
}
mkdir "$work/deb"
dpkg-deb -x "$dist/$deb" "$work/deb"
if [ "$(uname -m)" = x86_64 ]; then
    whole "$work/${linux[0]}/quorvel"
    whole "$work/deb/usr/bin/quorvel"
fi
qemu=$(command -v qemu-aarch64 || command -v qemu-aarch64-static || true)
[ -n "$qemu" ] && whole "$qemu" "$work/${linux[1]}/quorvel"

check
entries "$windows" "$(unzip -Z1 "$dist/$windows.zip" | sed 's|/[^/]*$|/|' | sort -u; unzip -Z1 "$dist/$windows.zip")" quorvel.exe quorvel.txt
unzip -q "$dist/$windows.zip" -d "$work"
check
# A PE32+ executable for x86-64: "PE\0\0" at the offset at 0x3c, then 0x8664.
pe=$(od -An -t u4 -j 60 -N 4 "$work/$windows/quorvel.exe" | tr -d ' ')
[ "$(od -An -t x1 -j "$pe" -N 6 "$work/$windows/quorvel.exe" | tr -d ' \n')" = 504500006486 ] ||
    fail "$windows: quorvel.exe is no x86-64 PE executable"
check
text=$work/$windows/quorvel.txt
[ -s "$text" ] && [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] ||
    fail "$windows: the manual page is not CR LF text"
grep -q "quorvel $version" "$text" || fail "$windows: the manual page does not name version $version"

finish dist/
