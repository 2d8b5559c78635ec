#!/usr/bin/env bash
# The Debian package is reproducible: the same sources, copied to two
# folders of different names and built there with different umasks, time
# zones and build folders, give the same bytes. On a difference, diffoscope
# (if installed) shows where it lies.
# Usage: deb_reproducible_test.sh
set -u

repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

need "Debian packages: cmake, dpkg-dev, binutils" tar cmake dpkg-buildflags dpkg-shlibdeps \
    dpkg-gencontrol dpkg-deb objdump strip
first=$work/a
second="$work/a second clone/in/a/deeper/folder"
copy_sources "$first"
copy_sources "$second"

# Both builds take the time from the same place; it is not the commit's, as
# the copies are no git checkouts, so fix it here.
export SOURCE_DATE_EPOCH=1796990400
(umask 022 && TZ=UTC "$first/tools/build-deb.sh" "$work/out1") >"$work/build1.log" 2>&1 ||
    { cat "$work/build1.log"; echo "FAIL: first build"; exit 1; }
(umask 077 && cd / && TZ=Pacific/Chatham QUORVEL_DEB_BUILD_DIR=$work/elsewhere \
    "$second/tools/build-deb.sh" "$work/out2") >"$work/build2.log" 2>&1 ||
    { cat "$work/build2.log"; echo "FAIL: second build"; exit 1; }

one=$(ls "$work/out1"/*.deb)
two=$(ls "$work/out2"/*.deb)
if [ "$(basename "$one")" != "$(basename "$two")" ]; then
    echo "FAIL: different names: $(basename "$one") $(basename "$two")"
    exit 1
fi
if ! cmp "$one" "$two"; then
    if command -v diffoscope >/dev/null 2>&1; then
        diffoscope "$one" "$two"
    else
        echo "(install diffoscope to see what differs)"
    fi
    echo "FAIL: the two builds differ"
    exit 1
fi
echo "$(basename "$one"): identical from two folders ($(sha256sum <"$one" | cut -c1-16)...)"
