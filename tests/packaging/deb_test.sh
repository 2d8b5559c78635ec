#!/usr/bin/env bash
# Checks the Debian package as Debian and a user see it: the exact file
# list, modes and owners, the control fields, the hardening of the
# executable, the compressed documentation, the machine-readable copyright
# file, that the packaged executable and its systemd helper run (a foreign
# architecture's under qemu-user with that architecture's C library), and
# lintian's verdict.
# Usage: deb_test.sh [PACKAGE.deb | --arch ARCH]
# Without a package, tools/build-deb.sh builds one for ARCH (default: this
# machine's) into a temporary folder first (its build folder:
# $QUORVEL_DEB_BUILD_DIR, or build/deb, or build/deb-ARCH).
set -u

repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"
# dpkg-deb -c, date and lintian show times in the local zone; the package's
# times are checked in UTC, whatever zone the machine is in.
export TZ=UTC0
# dpkg-deb makes a folder in TMPDIR for each control field it shows, and
# lintian its scratch files (mldbm-elf-*), which it leaves behind: all go
# to the test's own folder, not to /tmp.
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp

for tool in dpkg dpkg-deb dpkg-parsechangelog readelf gzip md5sum; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (Debian packages: dpkg-dev, binutils)"
done

# The version the package must carry: the latest changelog entry, which
# tools/build-deb.sh keeps equal to the project version.
version=$(dpkg-parsechangelog -l "$repo/packaging/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
epoch=
maintainer=
if [ $# -ge 1 ] && [ "$1" != --arch ]; then
    deb=$1
    [ -f "$deb" ] || { echo "no such package: $deb"; exit 1; }
    # The architecture the file name promises; the fields and the
    # executable are checked against it.
    arch=$(basename "$deb" .deb)
    arch=${arch##*_}
else
    arch_option=()
    if [ $# -ge 2 ]; then
        arch=$2
        arch_option=(--arch "$arch")
    fi
    for tool in cmake dpkg-buildflags dpkg-shlibdeps dpkg-gencontrol objdump strip; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (Debian packages: cmake, dpkg-dev, binutils)"
    done
    # A fixed moment, so the test also sees that every time in the package is it.
    epoch=1796990400
    # And a maintainer of its own, to see that it reaches the package.
    maintainer="Test Packager <packager@example.net>"
    if ! SOURCE_DATE_EPOCH=$epoch QUORVEL_PACKAGE_MAINTAINER=$maintainer "$repo/tools/build-deb.sh" "${arch_option[@]}" "$work/out" >"$work/build.log" 2>&1; then
        cat "$work/build.log"
        echo "FAIL: tools/build-deb.sh"
        exit 1
    fi
    check
    made=$(ls -A "$work/out")
    [ "$made" = "quorvel_${version}_$arch.deb" ] || fail "tools/build-deb.sh wrote: $made"
    deb=$work/out/quorvel_${version}_$arch.deb
    [ -f "$deb" ] || { echo "FAIL: no $deb"; exit 1; }
fi

field() { dpkg-deb -f "$deb" "$1"; }

# The pages of docs/, as the package holds them: compressed when larger than
# 4 KiB, as dh_compress does it.
doc_pages=()
for page in "$repo"/docs/*.md; do
    name=docs/$(basename "$page")
    [ "$(wc -c <"$page")" -gt 4096 ] && name=$name.gz
    doc_pages+=("$name")
done

# Exactly these files, under /usr, owned by root, with Debian's modes.
check
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)
want=$(
    printf '%s\n' "-rwxr-xr-x root/root ./usr/bin/quorvel" \
        "-rwxr-xr-x root/root ./usr/bin/quorvel-condition" \
        "-rw-r--r-- root/root ./usr/share/man/man1/quorvel-condition.1.gz" \
        "-rw-r--r-- root/root ./usr/share/man/man1/quorvel.1.gz"
    for name in CHANGELOG.md.gz README.md.gz changelog.gz copyright "${doc_pages[@]}"; do
        echo "-rw-r--r-- root/root ./usr/share/doc/quorvel/$name"
    done | sort -k3
)
want=$(sort -k3 <<<"$want")
[ "$files" = "$want" ] || fail ".deb holds:
$files
wanted:
$want"
check
dirs=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
[ -z "$dirs" ] || fail "directories with other modes or owners: $dirs"
# One time for every member, and the one asked for when this test built it.
check
times=$(dpkg-deb -c "$deb" | awk '{ print $4, $5 }' | sort -u)
[ "$(printf '%s\n' "$times" | wc -l)" -eq 1 ] || fail "members with different times: $times"
if [ -n "$epoch" ]; then
    [ "$times" = "$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M')" ] || fail "member time $times, wanted @$epoch"
fi

# The control fields.
check
[ "$(basename "$deb")" = "quorvel_${version}_$arch.deb" ] || fail "file name $(basename "$deb")"
[ "$(field Package)" = quorvel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), wanted $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture), wanted $arch"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
if [ -n "$maintainer" ]; then
    [ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer), wanted $maintainer"
fi
[[ "$(field Installed-Size)" =~ ^[1-9][0-9]*$ ]] || fail "Installed-Size: $(field Installed-Size)"
[[ "$(field Depends)" =~ (^|, )libc6( \(>= [0-9.]+\))?(,|$) ]] || fail "Depends: $(field Depends)"
[[ "$(field Depends)" == *libstdc++* ]] && fail "Depends on the C++ runtime: $(field Depends)"
[ "$(field Recommends)" = tzdata ] || fail "Recommends: $(field Recommends)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ -z "$(field Homepage)" ] || fail "Homepage: $(field Homepage)"
check
summary=$(field Description | sed -n 1p)
long=$(field Description | sed 1d)
{ [ -n "$summary" ] && [ "$(printf '%s\n' "$long" | wc -l)" -ge 2 ]; } ||
    fail "Description: $(field Description)"
# The text comes from cmake/packaging.cmake.
grep -qF "\"$summary\"" "$repo/CMakeLists.txt" || fail "summary not the project description: $summary"

mkdir "$work/root" "$work/control"
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
dpkg-deb -e "$deb" "$work/control" || fail "dpkg-deb -e"
check
(cd "$work/root" && md5sum --check --quiet "$work/control/md5sums") || fail "md5sums do not match the files"

# Documentation compressed as dh_compress does it: gzip without a file name
# or a time in the header (bytes 3 to 7 zero), so it is reproducible.
doc=$work/root/usr/share/doc/quorvel
for gz in "$work/root/usr/share/man/man1/quorvel.1.gz" "$work/root/usr/share/man/man1/quorvel-condition.1.gz" \
    "$doc/README.md.gz" "$doc/CHANGELOG.md.gz" "$doc/changelog.gz" \
    $(printf "$doc/%s\n" "${doc_pages[@]}" | grep '\.gz$'); do
    check
    gzip -t "$gz" 2>/dev/null || fail "$gz is not gzip data"
    [ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ')" = 0000000000 ] ||
        fail "$(basename "$gz") carries a name or a time: $(od -An -tx1 -N10 "$gz")"
done
for page in quorvel quorvel-condition; do
    check
    title=$(printf '%s' "$page" | tr '[:lower:]' '[:upper:]')
    gzip -dc "$work/root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH $title 1 .* \"quorvel $version\"" ||
        fail "$page.1.gz: the title does not name $title and $version"
done
check
gzip -dc "$doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "packaged changelog: $(head -n 1 "$work/changelog")"
check
gzip -dc "$doc/CHANGELOG.md.gz" | cmp -s - "$repo/CHANGELOG.md" || fail "CHANGELOG.md.gz is not the project's CHANGELOG.md"
# The README's link to the licence leads to the copyright file here; the
# rest is the project's README.
check
gzip -dc "$doc/README.md.gz" >"$work/README.md"
grep -qF '](copyright)' "$work/README.md" && ! grep -qF '](LICENSE)' "$work/README.md" ||
    fail "README.md.gz: the licence link does not lead to copyright"
diff <(sed 's/](copyright)/](LICENSE)/g' "$work/README.md") "$repo/README.md" >/dev/null ||
    fail "README.md.gz is not the project's README.md but for the licence link"
for name in "${doc_pages[@]}"; do
    check
    gzip -dcf "$doc/$name" | cmp -s - "$repo/${name%.gz}" || fail "$name is not the project's ${name%.gz}"
done
check
cmp -s "$work/root/usr/bin/quorvel-condition" "$repo/src/quorvel-condition" ||
    fail "/usr/bin/quorvel-condition is not src/quorvel-condition"

# The copyright file in the machine-readable format, with the licence text.
check
copyright=$doc/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "copyright, first line: $(head -n 1 "$copyright")"
grep -qx 'Files: \*' "$copyright" || fail "copyright: no 'Files: *' paragraph"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$repo/LICENSE")" "$copyright" ||
    fail "copyright: no Copyright field from LICENSE"
[ "$(grep -cx 'License: Expat' "$copyright")" -eq 2 ] || fail "copyright: no Expat licence and its text"
grep -qx ' Permission is hereby granted, free of charge, to any person obtaining a copy' "$copyright" ||
    fail "copyright: the licence text is missing"
grep -qx ' \.' "$copyright" || fail "copyright: the licence's paragraphs are not separated by ' .'"

# The executable: dynamic and hardened, stripped, with no path of the build.
exe=$work/root/usr/bin/quorvel
declare -A machines=([amd64]="Advanced Micro Devices X86-64" [arm64]=AArch64 [armhf]=ARM
    [i386]="Intel 80386" [ppc64el]=PowerPC64 [s390x]="IBM S/390")
check
machine=$(readelf -h "$exe" | sed -n 's/^ *Machine: *//p')
[ "$machine" = "${machines[$arch]:-}" ] || fail "an executable for $machine in the $arch package"
check
readelf -h "$exe" | grep -Eq '^ *Type: +DYN ' || fail "not a position-independent executable: $(readelf -h "$exe" | grep Type)"
readelf -l "$exe" | grep -q 'program interpreter' || fail "not dynamically linked"
readelf -l "$exe" | grep -q 'GNU_RELRO' || fail "no RELRO segment"
readelf -d "$exe" | grep -Eq '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' || fail "not linked with BIND_NOW"
check
needed=$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
printf '%s\n' "$needed" | grep -qx 'libc\.so\.6' || fail "does not link the C library: $needed"
printf '%s\n' "$needed" | grep -Eq '^lib(stdc\+\+|gcc_s)\.' && fail "links the C++ runtime: $needed"
# main hands the addresses of its local clock snapshot and output buffer on,
# which -fstack-protector-strong always guards.
check
readelf --dyn-syms -W "$exe" | grep -q ' __stack_chk_fail' || fail "no stack protector"
check
sections=$(readelf -S -W "$exe")
for section in .symtab .comment .note .debug_info; do
    printf '%s\n' "$sections" | grep -Fq " $section " && fail "unneeded section $section left in the executable"
done
check
grep -aqF -e "$repo" -e /build/ "$exe" && fail "a build path is in the executable"

# A foreign executable runs under qemu-user, with its architecture's C
# library (Debian: libc6-ARCH-cross in /usr/TRIPLE, or libc6:ARCH).
runner=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    cpu=$(dpkg-architecture -a "$arch" -q DEB_HOST_GNU_CPU 2>/dev/null)
    triple=$(dpkg-architecture -a "$arch" -q DEB_HOST_GNU_TYPE 2>/dev/null)
    qemu=$(command -v "qemu-$cpu" || command -v "qemu-$cpu-static") ||
        skip "qemu-$cpu is not installed (Debian package: qemu-user): cannot run the $arch package"
    runner=("$qemu" -L "/usr/$triple")
fi
check_packaged_runs "$version" "${runner[@]}" "$exe"

# The systemd helper, with the packaged executable, answers as
# ExecCondition= wants: 0 inside the window, 1 outside, 255 for rejected
# arguments. The window around now spans hours, so the minute cannot
# change the answer.
printf '#!/bin/sh\nexec %s "$@"\n' "$(printf '%q ' "${runner[@]}" "$exe")" >"$work/packaged-quorvel"
chmod +x "$work/packaged-quorvel"
around_now="$(date -u -d '-1 hour' +%H:%M) $(date -u -d '+2 hours' +%H:%M)"
for row in "0 $around_now" "1 12:00 12:00" "255 24:00 08:00" "255 08:00"; do
    read -r want args <<<"$row"
    read -r -a argv <<<"$args"
    check
    TZ=UTC0 QUORVEL=$work/packaged-quorvel "$work/root/usr/bin/quorvel-condition" "${argv[@]}" >"$work/condition.out" 2>&1
    status=$?
    [ "$status" = "$want" ] || fail "quorvel-condition $args: status $status, wanted $want: $(cat "$work/condition.out")"
done

# A faked clock reaches the dynamic executable: an exact report inside a window.
if [ ${#runner[@]} -eq 0 ] && have_faketime; then
    check
    out=$(TZ=UTC fake_clock 1796990400 "$exe" 08:00 17:00)
    status=$?
    { [ "$status" = 1 ] && [ "$out" = "Now(12:00) is between Start-Time(08:00) and End-Time(17:00)." ]; } ||
        fail "at 12:00 UTC, quorvel 08:00 17:00: status $status, $out"
fi

# lintian: no error and no warning; the informational and pedantic tags are
# shown, and one about hardening fails too, but for the informational
# hardening-no-fortify-functions: the program's only fortifiable call is the
# zone file's read(), into a buffer handed over by pointer, whose size the
# compiler cannot see, so _FORTIFY_SOURCE has nothing to check and leaves it
# a plain read(); lintian cannot tell that from a build without the flag (tools/build-deb.sh takes the flags from
# dpkg-buildflags with hardening=+all).
if command -v lintian >/dev/null 2>&1; then
    check
    lintian --info --display-info --pedantic --fail-on error,warning "$deb" \
        >"$work/lintian.txt" 2>"$work/lintian.err"
    status=$?
    cat "$work/lintian.txt"
    [ "$status" -eq 0 ] || fail "lintian (status $status): $(grep -v 'root privileges' "$work/lintian.err")"
    grep ' hardening-' "$work/lintian.txt" | grep -qv ' hardening-no-fortify-functions ' &&
        fail "lintian finds the executable not hardened"
else
    echo "lintian is not installed (Debian package: lintian): not run"
    strict && fail "lintian is needed in the strict setting (QUORVEL_STRICT=1)"
fi

finish "$(basename "$deb")"
