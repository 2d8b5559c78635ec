#!/usr/bin/env bash
# Builds every release artifact into dist/, reproducibly: the same commit
# built in any folder, at any time, by any user gives the same bytes. This
# is the only maker of these names; cpack names its archives otherwise.
#   quorvel-VERSION-linux-TARGET.tar.gz   static musl executable, stripped, for
#                                         TARGET x86_64, arm64, armv7 (armhf),
#                                         i686, ppc64le and s390x (big-endian)
#   quorvel_VERSION_amd64.deb             for Debian and Ubuntu (tools/build-deb.sh)
#   quorvel_VERSION_arm64.deb             the same, cross-built for arm64
#   quorvel-VERSION-windows-x86_64.zip    quorvel.exe, stripped, for x64 Windows
#   quorvel-VERSION-windows-x86.zip       the same for 32-bit (x86) Windows
#   quorvel-VERSION.tar.gz                the source release: the committed
#                                         tree (tools/source-tarball.sh)
#   SHA256SUMS                            `sha256sum -c SHA256SUMS` in dist/
# Each archive unpacks to one folder named like itself, holding the
# executable, the manual page, the README, the licence, CHANGELOG.md and
# the pages of docs/ in a folder docs/, so that every link of the README
# leads to a file of the archive; a Linux one also the systemd helper
# quorvel-condition. In a zip the text files have CR LF line ends and a
# .txt name, the manual page too (quorvel.txt), their links lead to those
# names, and there is no helper. The .deb has the same documents under
# /usr/share/doc/quorvel (tools/build-deb.sh).
#
# Usage: bash tools/dist.sh
# SOURCE_DATE_EPOCH, when set, stamps every file; otherwise the last commit's
# time does (outside a git checkout, the latest changelog entry's). The
# builds go to build/dist/, rebuilt from scratch each time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The last commit's time; outside a git checkout, the latest changelog
# entry's, as tools/build-deb.sh takes it.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && [ -e .git ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/debian/changelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH
if [ -e .git ] && [ -n "$(git status --porcelain 2>/dev/null)" ]; then
    echo "warning: the tree has uncommitted changes; the artifacts are not those of the last commit"
fi

for tool in cmake tar gzip zip sha256sum; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "$tool is not installed"
        exit 1
    }
done

builds=$root/build/dist
dist=$root/dist
rm -rf "$builds" "$dist"
mkdir -p "$builds" "$dist"

# build PRESET: a release build of that preset without its tests, in a
# folder of its own so that nothing of an earlier build is reused.
build() {
    cmake --preset "$1" -B "$builds/$1" -DBUILD_TESTING=OFF >"$builds/$1.log" 2>&1 &&
        cmake --build "$builds/$1" >>"$builds/$1.log" 2>&1 || {
        cat "$builds/$1.log"
        echo "building $1 failed"
        exit 1
    }
}

version=
read_version() {
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$builds/$1/CMakeCache.txt")
}

# stage NAME DOCS FILE...: a folder NAME holding the files, and the folder
# DOCS as its docs/, with fixed modes and times, ready to be archived.
stage() {
    local name=$1 docs=$2 file
    shift 2
    mkdir -p "$builds/stage/$name"
    for file in "$@"; do
        cp "$file" "$builds/stage/$name/"
    done
    cp -R "$docs" "$builds/stage/$name/docs"
    find "$builds/stage/$name" -type d -exec chmod 0755 {} +
    find "$builds/stage/$name" -type f -exec chmod 0644 {} +
    find "$builds/stage/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Sorted entries, numeric root ownership, one time for all, no gzip name or
# time: nothing of the machine or the moment of the build.
tarball() {
    local name=$1
    (cd "$builds/stage" &&
        tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
            --format=gnu -cf - "$name" | gzip -9n >"$dist/$name.tar.gz")
}

# Zip stores local times: in UTC they are the same on every machine. -X
# leaves out the owner and the extra time fields; the entries go in sorted.
zipball() {
    local name=$1
    (cd "$builds/stage" &&
        find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -9 "$dist/$name.zip" -@)
}

mkdir "$builds/docs"
cp docs/*.md "$builds/docs/"
for target in x86_64 arm64 armv7 i686 ppc64le s390x; do
    build "linux-$target"
    read_version "linux-$target"
    name=quorvel-$version-linux-$target
    stage "$name" "$builds/docs" "$builds/linux-$target/src/quorvel" \
        "$builds/linux-$target/docs/quorvel.1" src/quorvel-condition \
        "$builds/linux-$target/docs/quorvel-condition.1" README.md LICENSE CHANGELOG.md
    chmod 0755 "$builds/stage/$name/quorvel" "$builds/stage/$name/quorvel-condition"
    tarball "$name"
done

# Notepad before Windows 10 shows a file with bare LF line ends as one line,
# and Windows opens files by their extension: each document becomes a .txt
# file with CR LF line ends, and its relative links to the others
# (page.md, page.md#part, LICENSE) lead to their .txt names; a link text
# that is such a name ([docs/page.md], [LICENSE]) becomes the .txt name too.
windows_text() {
    sed -E -e 's/\[([^]`]*)\.md\]\(([^):#]*)\.md(#[^)]*)?\)/[\1.txt](\2.txt\3)/g' \
        -e 's/\]\(([^):#]*)\.md(#[^)]*)?\)/](\1.txt\2)/g' \
        -e 's/\[LICENSE\]\(((\.\.\/)*)LICENSE\)/[LICENSE.txt](\1LICENSE.txt)/g' \
        -e 's/\]\(((\.\.\/)*)LICENSE\)/](\1LICENSE.txt)/g' -e 's/\r*$/\r/' "$1" >"$2"
}
mkdir -p "$builds/text/docs"
for file in README.md:README.txt LICENSE:LICENSE.txt CHANGELOG.md:CHANGELOG.txt; do
    windows_text "${file%%:*}" "$builds/text/${file#*:}"
done
for file in docs/*.md; do
    windows_text "$file" "$builds/text/${file%.md}.txt"
done
for row in windows:x86_64 windows-x86:x86; do
    preset=${row%%:*}
    build "$preset"
    read_version "$preset"
    name=quorvel-$version-windows-${row#*:}
    stage "$name" "$builds/text/docs" "$builds/$preset/src/quorvel.exe" "$builds/$preset/docs/quorvel.txt" \
        "$builds/text/"*.txt
    chmod 0755 "$builds/stage/$name/quorvel.exe"
    zipball "$name"
done

for arch in amd64 arm64; do
    QUORVEL_DEB_BUILD_DIR=$builds/deb-$arch bash "$root/tools/build-deb.sh" --arch "$arch" "$dist" \
        >"$builds/deb-$arch.log" 2>&1 || {
        cat "$builds/deb-$arch.log"
        echo "building the $arch .deb failed"
        exit 1
    }
done

# The source release, from the commit; outside a git checkout there is none.
if [ -e .git ] && command -v git >/dev/null 2>&1; then
    bash "$root/tools/source-tarball.sh" "$dist" >/dev/null
else
    echo "warning: no git checkout: no source release (quorvel-$version.tar.gz)"
fi

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
    xargs sha256sum >SHA256SUMS)
echo "dist/ (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
(cd "$dist" && cat SHA256SUMS)
