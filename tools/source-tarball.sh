#!/usr/bin/env bash
# Writes the source release of a commit, OUTDIR/quorvel-VERSION.tar.gz: the
# committed tree alone, nothing of a build or of the working folder, under
# one folder quorvel-VERSION/. VERSION is the one the commit's
# CMakeLists.txt gives. The bytes depend on the commit alone: every entry
# carries the commit's time (or SOURCE_DATE_EPOCH), the modes git stores
# (0644, 0755 for executables), root as owner, and gzip writes no name or
# time.
#
# Usage: tools/source-tarball.sh OUTDIR [COMMIT]   (default: HEAD)
# Prints the archive's path.
set -euo pipefail
export LC_ALL=C

[ $# -ge 1 ] && [ $# -le 2 ] || {
    echo "usage: $0 OUTDIR [COMMIT]" >&2
    exit 2
}
repo=$(cd "$(dirname "$0")/.." && pwd -P)
commit=${2:-HEAD}
command -v git >/dev/null 2>&1 || {
    echo "$0: git is not installed" >&2
    exit 1
}
[ -e "$repo/.git" ] || {
    echo "$0: $repo is no git checkout: the source release is made from a commit" >&2
    exit 1
}
commit=$(git -C "$repo" rev-parse --verify "$commit^{commit}")
mtime=${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct "$commit")}

# The project's version as CMake reads it: the VERSION line of project().
version=$(git -C "$repo" show "$commit:CMakeLists.txt" |
    sed -n '/^project(/,/)/s/^ *VERSION \([0-9][0-9.]*\)$/\1/p')
[ -n "$version" ] || {
    echo "$0: no project VERSION in $commit:CMakeLists.txt" >&2
    exit 1
}

mkdir -p "$1"
name=quorvel-$version
out=$(cd "$1" && pwd -P)/$name.tar.gz
# Unpacked and packed again as tools/dist.sh packs its tarballs: sorted
# entries, one time for all, root as owner, the modes of git (0755 for an
# executable, 0644 for the rest), whatever the user's umask or git
# configuration (tar.umask, core.autocrlf) say.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git -C "$repo" -c core.autocrlf=false -c core.eol=lf archive --format=tar --prefix="$name/" "$commit" |
    tar -x -C "$scratch"
find "$scratch/$name" -type d -exec chmod 0755 {} +
find "$scratch/$name" -type f -perm -u+x -exec chmod 0755 {} +
find "$scratch/$name" -type f ! -perm -u+x -exec chmod 0644 {} +
(cd "$scratch" &&
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$mtime" --format=gnu -cf - "$name" |
    gzip -9n >"$out.part")
mv "$out.part" "$out"
echo "$out"
