#!/usr/bin/env bash
# Makes the .tar.gz from a built tree with cpack and checks it as a user
# gets it: its name, the exact file list, and that the packaged executable
# and quorvel-condition run and carry the project version. The Debian
# package comes from tools/build-deb.sh instead and is checked by
# deb_test.sh; the names cpack gives on other targets, by
# package_name_test.cmake.
# Usage: package_test.sh BUILD_DIR [CPACK]
set -u

build=$(cd "$1" && pwd) || exit 1
cpack=${2:-cpack}
. "$(dirname "$0")/../lib.sh"

for tool in "$cpack" tar readelf sha256sum; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
config=$build/CPackConfig.cmake
[ -f "$config" ] || { echo "no $config: configure and build the tree first"; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$config")
[ -n "$version" ] || { echo "no CPACK_PACKAGE_VERSION in $config"; exit 1; }
name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$config")
[ -n "$name" ] || { echo "no CPACK_PACKAGE_FILE_NAME in $config"; exit 1; }

if ! "$cpack" --config "$config" -G TGZ -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi

# The archive and its checksum, under the name the configuration gives,
# which is never one we publish (package_name_test.cmake): those come from
# tools/dist.sh alone.
check
made=$(ls -A "$work/out" | grep -v '^_CPack_Packages$')
[ "$made" = "$name.tar.gz
$name.tar.gz.sha256" ] || fail "cpack made: $made"
case $name in
quorvel-"$version"-*-local) ;;
*) fail "cpack names its archives $name, like a published one" ;;
esac
tgz=$work/out/$name.tar.gz
[ -f "$tgz" ] || { echo "FAIL: no $tgz"; exit 1; }
check
(cd "$work/out" && sha256sum -c --quiet "$name.tar.gz.sha256") || fail "$name.tar.gz.sha256 does not match"

# The package holds exactly these files (directories aside).
# The pages of docs/ in docs/ beside the README.
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
doc_pages=()
for page in "$source"/docs/*.md; do doc_pages+=("docs/$(basename "$page")"); done
expected=$(printf '%s\n' bin/quorvel bin/quorvel-condition share/doc/quorvel/{CHANGELOG.md,LICENSE,README.md} \
    "${doc_pages[@]/#/share/doc/quorvel/}" share/man/man1/quorvel-condition.1 share/man/man1/quorvel.1 | sort)

# The tarball unpacks into one directory named after the package.
check
top=$name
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
for doc in README.md LICENSE CHANGELOG.md "${doc_pages[@]}"; do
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

# quorvel-condition is installed executable, and runs the quorvel beside it
# even where the PATH holds none: the empty window is always outside, which
# it turns into 1 (skip the service).
check
[ -x "$pkg/bin/quorvel-condition" ] || fail "bin/quorvel-condition is not executable"
check
env -i PATH=/usr/bin:/bin "$pkg/bin/quorvel-condition" 12:00 12:00 >"$work/condition.out" 2>&1
status=$?
[ "$status" = 1 ] || fail "quorvel-condition 12:00 12:00: status $status: $(cat "$work/condition.out")"
grep -q 'is not between Start-Time(12:00)' "$work/condition.out" ||
    fail "quorvel-condition 12:00 12:00 wrote: $(cat "$work/condition.out")"
check
grep -q "^\.TH QUORVEL 1 .* \"quorvel $version\"" "$pkg/share/man/man1/quorvel.1" ||
    fail "manual page title: $(grep '^\.TH' "$pkg/share/man/man1/quorvel.1")"

finish "$(basename "$tgz")"
