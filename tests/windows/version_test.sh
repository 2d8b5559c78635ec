#!/usr/bin/env bash
# The executable's version information, as Explorer's Properties and
# PowerShell's VersionInfo read it: the resource section decoded by windres,
# with the numbers and strings of the CMake project, and the manifest.
# Usage: version_test.sh WINDRES quorvel.exe VERSION ARCH
# ARCH: the CPU the manifest must name, as Windows names it (amd64, x86).
set -u
# shellcheck source=tests/lib.sh
. "$(dirname "$0")/../lib.sh"

windres=$1
exe=$2
version=$3
arch=$4

[ -x "$windres" ] ||
    skip "no windres to read the resources with (Debian package: binutils-mingw-w64-x86-64 or -i686)"
if ! "$windres" -i "$exe" -O rc -o "$work/resources.rc" 2>"$work/err"; then
    fail "windres could not read the resources of $exe: $(cat "$work/err")"
    finish version
    exit
fi
rc=$work/resources.rc

IFS=. read -r major minor patch <<<"$version"
numbers="$major, $minor, $patch, 0"
for field in FILEVERSION PRODUCTVERSION; do
    check
    grep -qE "^ *$field $numbers\$" "$rc" ||
        fail "$field is not $numbers: $(grep -E "^ *$field" "$rc")"
done

# The strings Explorer shows, each exactly once, in the U.S. English,
# Unicode block that the translation table names.
while IFS='|' read -r name value; do
    check
    if [ "$(grep -cE "^ *VALUE \"$name\"," "$rc")" != 1 ] ||
        ! grep -qxF "      VALUE \"$name\", \"$value\"" "$rc"; then
        fail "$name: wanted \"$value\", found: $(grep -E "VALUE \"$name\"" "$rc")"
    fi
done <<EOT
ProductName|Quorvel
ProductVersion|$version
FileVersion|$version
OriginalFilename|quorvel.exe
LegalCopyright|Copyright (c) 2026 The Quorvel developers. MIT License.
EOT
check
grep -qE '^ *VALUE "FileDescription", ".+"$' "$rc" || fail "no FileDescription"
check
if ! grep -q 'BLOCK "040904B0"' "$rc" || ! grep -qE 'VALUE "Translation", 0x0?409, 1200' "$rc"; then
    fail "string block and translation table do not match: $(grep -E 'BLOCK|Translation' "$rc")"
fi

# The manifest (resource type 24, ID 1, which Windows reads at start-up):
# no elevation, the version and the CPU of the executable.
check
manifest=$(sed -n '/^1 24 /,/^END/p' "$rc")
[ -n "$manifest" ] || fail "no manifest (RT_MANIFEST 1) among the resources"
grep -q 'requestedExecutionLevel level=""asInvoker""' <<<"$manifest" ||
    fail "the manifest does not ask for asInvoker: $manifest"
grep -q "version=\"\"$major.$minor.$patch.0\"\"" <<<"$manifest" ||
    fail "the manifest's assembly version is not $major.$minor.$patch.0"
grep -q "processorArchitecture=\"\"$arch\"\"" <<<"$manifest" ||
    fail "the manifest does not name the CPU $arch: $(grep -o 'processorArchitecture=[^ ]*' <<<"$manifest")"

finish version
