#!/usr/bin/env bash
# Builds the Debian package of quorvel, as Debian expects it: a dynamic
# executable linked against the system C library and built with Debian's
# hardening flags, the manual page and changelog compressed, a machine-
# readable copyright file, dependencies from dpkg-shlibdeps. The package is
# reproducible: the same commit gives the same bytes, wherever it is built.
#
# Usage: tools/build-deb.sh [--arch ARCH] OUTDIR
# Writes OUTDIR/quorvel_VERSION_ARCH.deb and nothing else into OUTDIR.
# ARCH is a Debian architecture (default: this machine's). A foreign one is
# cross-built with the toolchain file cmake/gnu-CPU.cmake (arm64: Debian
# packages crossbuild-essential-arm64 and libc6:arm64, the latter for
# dpkg-shlibdeps).
#
# Environment:
#   QUORVEL_PACKAGE_MAINTAINER  the Maintainer field, "Name <address>"
#   SOURCE_DATE_EPOCH           the time of every file in the package;
#                               default: the last commit's, or else the
#                               date of the latest changelog entry
#   QUORVEL_DEB_BUILD_DIR       the CMake build folder (default: build/deb,
#                               or build/deb-ARCH for a foreign ARCH)
set -euo pipefail
umask 022
export LC_ALL=C

usage() {
    echo "usage: $0 [--arch ARCH] OUTDIR" >&2
    exit 2
}
arch=
if [ "${1:-}" = --arch ]; then
    [ $# -eq 3 ] && [ -n "$2" ] || usage
    arch=$2
    shift 2
fi
[ $# -eq 1 ] || usage

repo=$(cd "$(dirname "$0")/.." && pwd -P)
changelog=$repo/packaging/debian/changelog
upstream="The Quorvel developers <quorvel@example.org>"
maintainer=${QUORVEL_PACKAGE_MAINTAINER:-$upstream}

# need HINT TOOL...: stops unless every TOOL is installed.
need() {
    local hint=$1 tool
    shift
    for tool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "$0: $tool is not installed (Debian packages: $hint)" >&2
            exit 1
        fi
    done
}
need "cmake g++ make dpkg-dev binutils" cmake dpkg dpkg-architecture dpkg-buildflags dpkg-shlibdeps \
    dpkg-gencontrol dpkg-parsechangelog dpkg-deb objdump strip gzip md5sum

# The target's DEB_HOST_* variables, which dpkg-buildflags, dpkg-shlibdeps
# and dpkg-gencontrol read. Another architecture than this machine's is
# cross-built with its GNU toolchain and a CMake toolchain file.
build_arch=$(dpkg --print-architecture)
arch=${arch:-$build_arch}
if ! variables=$(dpkg-architecture -a "$arch" -s 2>/dev/null); then
    echo "$0: $arch is no Debian architecture" >&2
    exit 2
fi
eval "$variables"
toolchain=()
tool_prefix=
default_build=build/deb
if [ "$arch" != "$build_arch" ]; then
    tool_prefix=$DEB_HOST_GNU_TYPE-
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/gnu-$DEB_HOST_GNU_CPU.cmake")
    default_build=build/deb-$arch
    if [ ! -f "$repo/cmake/gnu-$DEB_HOST_GNU_CPU.cmake" ]; then
        echo "$0: no toolchain file for $arch: cmake/gnu-$DEB_HOST_GNU_CPU.cmake" >&2
        exit 1
    fi
    need "crossbuild-essential-$arch" "${tool_prefix}g++" "${tool_prefix}strip" "${tool_prefix}objdump"
fi

mkdir -p "$1"
outdir=$(cd "$1" && pwd -P)
build=${QUORVEL_DEB_BUILD_DIR:-$repo/$default_build}
mkdir -p "$build"
build=$(cd "$build" && pwd -P)

# Only the repository's own history counts, not that of a checkout that
# happens to hold an unpacked source tree.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && [ -e "$repo/.git" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH

# Debian's flags with every hardening feature: PIE, stack protector,
# _FORTIFY_SOURCE, RELRO and BIND_NOW. QUORVEL_REPRODUCIBLE maps the source
# and build folders away (as list items, so that folder names with blanks
# survive), so no path of this machine lands in the executable, not even
# through its build ID. --as-needed keeps libraries the program does not
# call (the C++ runtime) out of its dependencies.
cd "$repo"
buildflag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cxxflags="$(buildflag CPPFLAGS) $(buildflag CXXFLAGS)"
ldflags="$(buildflag LDFLAGS) -Wl,--as-needed"

# The optimisation level is Debian's (-O2 in CXXFLAGS), not CMake's Release one.
cmake -S "$repo" -B "$build" "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF \
    -DQUORVEL_STATIC=OFF \
    -DQUORVEL_REPRODUCIBLE=ON \
    -DQUORVEL_MANUAL_AS_TEXT=OFF \
    -DQUORVEL_WARNINGS_AS_ERRORS=OFF >/dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-2}" >&2

version=$(sed -n 's/^Version: //p' "$build/debian-fields")
changelog_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
if [ "$version" != "$changelog_version" ]; then
    echo "$0: the project version is $version, but the latest entry of" \
        "packaging/debian/changelog is $changelog_version: add an entry (dch -v $version)" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/debian/quorvel
doc=$root/usr/share/doc/quorvel

# The files as CMake installs them, all but the licence (its own install
# component), which Debian wants in the copyright file; then as Debian
# wants them: the executable stripped of everything it does not need to
# run, documentation compressed without names or times, and Debian's own
# changelog and copyright file beside it.
DESTDIR=$root cmake --install "$build" --prefix /usr --component quorvel >/dev/null
"${tool_prefix}strip" --remove-section=.comment --remove-section=.note "$root/usr/bin/quorvel"
# The README's link to the licence leads to Debian's copyright file, which
# holds it here.
sed -i -E 's/\]\(LICENSE\)/](copyright)/g' "$doc/README.md"
gzip -9n "$root/usr/share/man/man1/quorvel.1" "$root/usr/share/man/man1/quorvel-condition.1"
gzip -9nc "$changelog" >"$doc/changelog.gz"
# As dh_compress does it: every document larger than 4 KiB, all but the
# copyright file.
find "$doc" -type f -size +4k ! -name copyright ! -name '*.gz' -exec gzip -9n {} +
{
    echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    echo "Upstream-Name: quorvel"
    echo "Upstream-Contact: $upstream"
    echo
    echo "Files: *"
    sed -n 's/^Copyright (c) /Copyright: /p' "$repo/LICENSE"
    echo "License: Expat"
    echo
    echo "License: Expat"
    # The text after the title and the copyright line; empty lines as " .".
    sed '1,/^Copyright/d' "$repo/LICENSE" | sed '/./,$!d' | sed 's/^$/./; s/^/ /'
} >"$doc/copyright"

# The control file, through dpkg-shlibdeps and dpkg-gencontrol in a
# scratch debian/ folder, as a source package would have it.
cp "$changelog" "$scratch/debian/changelog"
{
    echo "Source: quorvel"
    echo "Maintainer: $maintainer"
    echo "Section: utils"
    echo "Priority: optional"
    echo
    echo "Package: quorvel"
    echo "Architecture: any"
    echo "Depends: \${shlibs:Depends}"
    echo "Recommends: tzdata"
    sed -n '/^Description:/,$p' "$build/debian-fields"
} >"$scratch/debian/control"
(
    cd "$scratch"
    mkdir debian/quorvel/DEBIAN
    dpkg-shlibdeps -Tdebian/substvars debian/quorvel/usr/bin/quorvel
    dpkg-gencontrol -pquorvel -Pdebian/quorvel -Tdebian/substvars -fdebian/files
)
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"

# Modes and times that do not depend on the umask or the clock of the build.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/quorvel" "$root/usr/bin/quorvel-condition"
find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

deb=quorvel_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$root" "$scratch/$deb" >/dev/null
mv "$scratch/$deb" "$outdir/$deb"
echo "$outdir/$deb"
