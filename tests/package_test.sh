#!/usr/bin/env bash
# Makes the .tar.gz from a built tree with cpack and checks it as a user
# gets it: the exact file list, and that the packaged executable runs and
# carries the project version. The Debian package comes from
# tools/build-deb.sh instead and is checked by deb_test.sh.
# Usage: package_test.sh BUILD_DIR [CPACK]
set -u

build=$(cd "$1" && pwd) || exit 1
cpack=${2:-cpack}
. "$(dirname "$0")/lib.sh"

for tool in "$cpack" tar readelf; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
config=$build/CPackConfig.cmake
[ -f "$config" ] || { echo "no $config: configure and build the tree first"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$config")
[ -n "$version" ] || { echo "no CPACK_PACKAGE_VERSION in $config"; exit 1; }

if ! "$cpack" --config "$config" -G TGZ -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi

# one GLOB: the single file that matches it.
one() {
    local matches=("$@")
    [ "${#matches[@]}" -eq 1 ] && [ -f "${matches[0]}" ] && echo "${matches[0]}"
}
tgz=$(one "$work/out/quorvel-$version-"*.tar.gz) || { echo "FAIL: no single .tar.gz for $version"; ls "$work/out"; exit 1; }

# The package holds exactly these files (directories aside).
expected="bin/quorvel
share/doc/quorvel/LICENSE
share/doc/quorvel/README.md
share/man/man1/quorvel.1"

# The tarball unpacks into one directory named after the package.
check
top=quorvel-$version-$(sed -n 's/^set(CPACK_SYSTEM_NAME "\(.*\)")$/\1/p' "$config")
files=$(tar -tzf "$tgz" | grep -v '/$' | sort)
want=$(printf '%s\n' "$expected" | sed "s|^|$top/|")
[ "$files" = "$want" ] || fail "tarball holds:
$files
wanted:
$want"

mkdir -p "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz" || fail "tar -x"
pkg=$work/tgz/$top

# The documents are the project's, the manual page the one the build made.
check
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
for doc in README.md LICENSE; do
    cmp -s "$pkg/share/doc/quorvel/$doc" "$source/$doc" || fail "$doc differs from the source tree's"
done
cmp -s "$pkg/share/man/man1/quorvel.1" "$build/docs/quorvel.1" || fail "quorvel.1 differs from the build's"

# The executable is linked as the tree was configured, and stripped.
exe=$pkg/bin/quorvel
check
if grep -q '^QUORVEL_STATIC:BOOL=ON$' "$build/CMakeCache.txt"; then
    readelf -l "$exe" | grep -q 'program interpreter' && fail "static build, but the executable is dynamic"
else
    readelf -l "$exe" | grep -q 'program interpreter' || fail "dynamic build, but the executable is static"
fi
check
readelf -S "$exe" | grep -q '\.symtab' && fail "the packaged executable is not stripped"

# The packaged executable runs and names the packaged version, as does the
# manual page.
check_packaged_runs "$version" "$exe"
check
grep -q "^\.TH QUORVEL 1 .* \"quorvel $version\"" "$pkg/share/man/man1/quorvel.1" ||
    fail "manual page title: $(grep '^\.TH' "$pkg/share/man/man1/quorvel.1")"

finish "$(basename "$tgz")"
