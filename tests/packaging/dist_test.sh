#!/usr/bin/env bash
# Checks the release artifacts that tools/dist.sh made, as a user gets them:
# the files and their checksums, the archives' folders and file lists,
# owners and modes, the text files' contents and line ends, the
# executables' targets, that every one of them is stripped, and that they
# run: the Linux ones whole, natively or under their qemu-user; and the
# source release's tree. The .debs are checked in depth by deb_test.sh,
# the links of every shipped text by dist_links_test.sh.
# Usage: dist_test.sh DIST_DIR VERSION
# DIST_DIR must come from these sources: its documents are compared with them.
set -u

dist=$(cd "$1" && pwd) || exit 1
version=$2
repo=$(cd "$(dirname "$0")/../.." && pwd -P)
. "$(dirname "$0")/../lib.sh"

for tool in tar unzip sha256sum readelf objdump od dpkg-deb; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "$tool is not installed"
        exit 1
    }
done

# Each Linux target: the archive's suffix, readelf's machine, class and
# byte order, and the qemu-user that runs it on another machine.
targets=(
    "x86_64  ELF64 little x86_64  Advanced Micro Devices X86-64"
    "arm64   ELF64 little aarch64 AArch64"
    "armv7   ELF32 little arm     ARM"
    "i686    ELF32 little i386    Intel 80386"
    "ppc64le ELF64 little ppc64le PowerPC64"
    "s390x   ELF64 big    s390x   IBM S/390"
)
# Each .deb: its architecture, the qemu-user and C library folder for it.
debs=(
    "amd64 x86_64  /usr/x86_64-linux-gnu"
    "arm64 aarch64 /usr/aarch64-linux-gnu"
)
# The Windows zips' targets: x64, and x86 for 32-bit Windows.
windows_targets=(x86_64 x86)

check
want=$(
    for row in "${targets[@]}"; do echo "quorvel-$version-linux-${row%% *}.tar.gz"; done
    for row in "${debs[@]}"; do echo "quorvel_${version}_${row%% *}.deb"; done
    for target in "${windows_targets[@]}"; do echo "quorvel-$version-windows-$target.zip"; done
    echo "quorvel-$version.tar.gz"
    echo SHA256SUMS
)
want=$(LC_ALL=C sort <<<"$want")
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

# entries NAME LIST FILE...: LIST (one path per line) is exactly NAME/ and
# the files in it.
entries() {
    local name=$1 list=$2 wanted
    shift 2
    wanted=$(printf '%s\n' "$name/" "${@/#/$name/}" | LC_ALL=C sort)
    [ "$(LC_ALL=C sort <<<"$list")" = "$wanted" ] || fail "$name holds:
$list
wanted:
$wanted"
}

# The pages of docs/, which every archive carries in a folder docs/.
doc_pages=()
for page in "$repo"/docs/*.md; do doc_pages+=("docs/$(basename "$page")"); done
check
[ "${#doc_pages[@]}" -ge 2 ] || fail "no pages in $repo/docs"

# stripped_elf LABEL EXE: no symbol table, no debugging sections.
stripped_elf() {
    check
    local found
    found=$(readelf -S -W "$2" | grep -Eo ' \.(symtab|debug_[a-z_]*|zdebug_[a-z_]*) ')
    [ -z "$found" ] || fail "$1: not stripped: $(tr '\n' ' ' <<<"$found")"
}

# runner_for QEMU_NAME [LIBRARY_FOLDER]: the command that runs an executable
# of that CPU here (empty for this machine's own), in the array `runner`;
# status 1 when its qemu-user is missing.
runner_for() {
    runner=()
    local host
    host=$(uname -m)
    [ "$1" = "$host" ] && return 0
    local qemu
    qemu=$(command -v "qemu-$1" || command -v "qemu-$1-static") || return 1
    runner=("$qemu")
    [ -n "${2:-}" ] && runner+=(-L "$2")
    return 0
}

# whole LABEL [RUNNER...] EXE: the executable runs and passes the wall-clock
# test at chosen times of day.
whole() {
    local label=$1
    shift
    check_packaged_runs "$version" "$@"
    check
    bash "$(dirname "$0")/../whole/wallclock_test.sh" "${@: -1}" "${@:1:$#-1}" >"$work/wallclock.log" 2>&1 ||
        fail "$label: wallclock test: $(cat "$work/wallclock.log")"
    # Zones made for the test and broken ones, read as date reads them, and
    # the built-in zones where the database is missing.
    local part
    for part in made bad table; do
        check
        bash "$(dirname "$0")/../zones/zone_${part}_test.sh" "${@: -1}" "${@:1:$#-1}" \
            >"$work/zone.log" 2>&1 || fail "$label: zone test ($part): $(tail -n 25 "$work/zone.log")"
    done
}

# not_run LABEL: an executable that cannot run here, which the strict
# setting must run.
not_run() {
    echo "$1: no qemu-user for it here (Debian package qemu-user): not run"
    strict && fail "$1 must run in the strict setting (QUORVEL_STRICT=1)"
}

for row in "${targets[@]}"; do
    read -r target class order qemu machine <<<"$row"
    name=quorvel-$version-linux-$target
    check
    entries "$name" "$(tar -tzf "$dist/$name.tar.gz")" \
        quorvel quorvel.1 quorvel-condition quorvel-condition.1 README.md LICENSE CHANGELOG.md \
        docs/ "${doc_pages[@]}"
    check
    listing=$(tar -tvzf "$dist/$name.tar.gz" --numeric-owner)
    owners=$(awk '{ print $2 }' <<<"$listing" | sort -u)
    [ "$owners" = 0/0 ] || fail "$name: owners $owners"
    modes=$(awk -v top="$name/" '{
        path = $6
        if (index(path, top) == 1) path = substr(path, length(top) + 1)
        print $1, (path == "" ? "." : path)
    }' <<<"$listing" | LC_ALL=C sort -k2)
    want_modes=$(
        printf '%s\n' "drwxr-xr-x ." "-rw-r--r-- CHANGELOG.md" "-rw-r--r-- LICENSE" "-rw-r--r-- README.md" \
            "drwxr-xr-x docs/" "-rwxr-xr-x quorvel" "-rwxr-xr-x quorvel-condition" \
            "-rw-r--r-- quorvel-condition.1" "-rw-r--r-- quorvel.1"
        printf -- '-rw-r--r-- %s\n' "${doc_pages[@]}"
    )
    [ "$modes" = "$(LC_ALL=C sort -k2 <<<"$want_modes")" ] || fail "$name: modes: $modes"
    tar -xzf "$dist/$name.tar.gz" -C "$work"
    for file in README.md LICENSE CHANGELOG.md src/quorvel-condition "${doc_pages[@]}"; do
        check
        cmp -s "$work/$name/${file#src/}" "$repo/$file" || fail "$name: ${file#src/} is not the project's"
    done
    for page in quorvel quorvel-condition; do
        check
        grep -q "^\.TH ${page^^} 1 .* \"quorvel $version\"" "$work/$name/$page.1" ||
            fail "$name: $page.1 does not name version $version"
    done

    exe=$work/$name/quorvel
    header=$(readelf -h "$exe")
    check
    grep -Eq "Class: +$class\$" <<<"$header" || fail "$name: $(grep Class <<<"$header")"
    grep -Eq "Data: +2's complement, $order endian\$" <<<"$header" || fail "$name: $(grep Data <<<"$header")"
    grep -Eq "Machine: +$machine\$" <<<"$header" || fail "$name: $(grep Machine <<<"$header")"
    check
    readelf -l "$exe" | grep -q INTERP && fail "$name: not static"
    stripped_elf "$name" "$exe"
    if runner_for "$qemu"; then
        whole "$name" "${runner[@]}" "$exe"
    else
        not_run "$name"
    fi
done

# The .debs' executables: stripped, and run with their own C library.
for row in "${debs[@]}"; do
    read -r arch qemu libraries <<<"$row"
    deb=quorvel_${version}_$arch.deb
    mkdir "$work/$arch"
    dpkg-deb -x "$dist/$deb" "$work/$arch"
    stripped_elf "$deb" "$work/$arch/usr/bin/quorvel"
    check
    cmp -s "$work/$arch/usr/bin/quorvel-condition" "$repo/src/quorvel-condition" ||
        fail "$deb: /usr/bin/quorvel-condition is not the project's"
    if runner_for "$qemu" "$libraries"; then
        whole "$deb" "${runner[@]}" "$work/$arch/usr/bin/quorvel"
    else
        not_run "$deb"
    fi
done

# The Windows zips: the executable and text files for Windows, no helper.
for target in "${windows_targets[@]}"; do
    windows=quorvel-$version-windows-$target
    check
    windows_docs=("${doc_pages[@]/%.md/.txt}")
    entries "$windows" "$(unzip -Z1 "$dist/$windows.zip" | sed 's|/[^/]*$|/|' | sort -u | grep -vx "$windows/docs/"
        unzip -Z1 "$dist/$windows.zip")" \
        quorvel.exe quorvel.txt README.txt LICENSE.txt CHANGELOG.txt "${windows_docs[@]}"
    unzip -q "$dist/$windows.zip" -d "$work"
    exe=$work/$windows/quorvel.exe
    # Format and CPU, stripped, Vista in the headers; system DLLs only.
    check
    bash "$repo/tests/windows/pe_header_test.sh" "$exe" "$target" >"$work/pe.log" 2>&1 ||
        fail "$windows: $(grep -v ' checks, ' "$work/pe.log")"
    check
    bash "$repo/tests/windows/imports_test.sh" objdump "$exe" >"$work/imports.log" 2>&1 ||
        fail "$windows: $(cat "$work/imports.log")"

    # Every text file with CR LF line ends; the project's files otherwise as
    # they are.
    for file in quorvel.txt README.txt LICENSE.txt CHANGELOG.txt "${windows_docs[@]}"; do
        text=$work/$windows/$file
        check
        [ -s "$text" ] && [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] &&
            [ "$(tail -c 2 "$text" | od -An -c | tr -d ' ')" = '\r\n' ] ||
            fail "$windows: $file is not CR LF text: $(visible "$text")"
    done
    # The project's text but for the links' targets, which lead to the
    # names in the zip (dist_links_test.sh follows them), and the link texts
    # that name a file, which name its .txt file there: [LICENSE.txt] and
    # [page.txt] are read back as [LICENSE] and [page.md].
    for file in README.md:README.txt LICENSE:LICENSE.txt CHANGELOG.md:CHANGELOG.txt \
        $(for page in "${doc_pages[@]}"; do echo "$page:${page%.md}.txt"; done); do
        check
        cmp -s <(sed 's/\r$//; s/](\([^)]*\))/]()/g; s/\[LICENSE\.txt\]()/[LICENSE]()/g
                s/\[\([^]`]*\)\.txt\]()/[\1.md]()/g' "$work/$windows/${file#*:}") \
            <(sed 's/](\([^)]*\))/]()/g' "$repo/${file%%:*}") ||
            fail "$windows: ${file#*:} is not the project's ${file%%:*}"
    done
    check
    grep -q "quorvel $version" "$work/$windows/quorvel.txt" || fail "$windows: the manual page does not name version $version"
done
# Both hold the same documents.
for file in quorvel.txt README.txt LICENSE.txt CHANGELOG.txt "${windows_docs[@]}"; do
    check
    cmp -s "$work/quorvel-$version-windows-x86_64/$file" "$work/quorvel-$version-windows-x86/$file" ||
        fail "the two Windows zips hold different $file"
done

# The source release: one folder, the committed tree and nothing else (no
# build/, no dist/), its files those of these sources.
source=quorvel-$version
check
listing=$(tar -tzf "$dist/$source.tar.gz")
[ "$(cut -d/ -f1 <<<"$listing" | sort -u)" = "$source" ] || fail "$source.tar.gz: not one folder $source/"
grep -Eq "^$source/(build|dist)/" <<<"$listing" && fail "$source.tar.gz holds build/ or dist/"
check
if [ -e "$repo/.git" ] && command -v git >/dev/null 2>&1; then
    files=$(grep -v '/$' <<<"$listing" | sed "s|^$source/||" | LC_ALL=C sort)
    [ "$files" = "$(git -C "$repo" ls-tree -r --name-only HEAD | LC_ALL=C sort)" ] ||
        fail "$source.tar.gz does not hold the files of the last commit"
fi
tar -xzf "$dist/$source.tar.gz" -C "$work"
for file in CMakeLists.txt README.md src/quorvel-condition; do
    check
    cmp -s "$work/$source/$file" "$repo/$file" || fail "$source.tar.gz: $file is not the project's"
done

finish dist/
