#!/usr/bin/env bash
# Every relative link of every .md and .txt file that a release artifact
# ships leads to a file of the unpacked artifact, every #fragment to a
# heading there, and every link text that names a page to a page there: the README's links into docs/ in a Linux tarball, their
# .txt names in a Windows zip, the compressed pages under
# /usr/share/doc/quorvel in a .deb (where the licence is Debian's
# `copyright`), the whole tree in the source tarball. Each artifact that
# tools/dist.sh makes is unpacked as a user unpacks it: a tarball or zip
# into its one folder, a .deb with dpkg-deb, its documents read as zless
# reads them. A copy of a zip whose docs/ lost a page must fail, so that
# the check cannot pass by finding nothing. The documents the manual page
# names by their place in the artifact are there too, with the manual
# pages they refer to.
# Usage: dist_links_test.sh DIST_DIR
set -u

dist=$(cd "$1" && pwd) || exit 1
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/../doc_links.sh"

for tool in tar unzip dpkg-deb gzip; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "$tool is not installed"
        exit 1
    }
done

# unpack ARTIFACT: prints the folder whose files the artifact ships to be
# read: the one folder of an archive, the documents' folder of a .deb.
unpack() {
    local artifact=$1 into top
    into=$work/unpacked/$(basename "$artifact")
    mkdir -p "$into"
    case $artifact in
    *.deb)
        dpkg-deb -x "$artifact" "$into" || return 1
        echo "$into/usr/share/doc/quorvel"
        return
        ;;
    *.tar.gz) tar -xzf "$artifact" -C "$into" || return 1 ;;
    *.zip) unzip -q "$artifact" -d "$into" || return 1 ;;
    *) return 1 ;;
    esac
    top=$(ls -A "$into")
    [ "$(wc -l <<<"$top")" = 1 ] && [ -d "$into/$top" ] || {
        echo "$artifact: wanted one folder, holds: $top" >&2
        return 1
    }
    echo "$into/$top"
}

# readable FOLDER: its documents as a reader reads them: compressed ones
# unpacked beside their names (page.md.gz read as page.md), and Windows
# line ends as plain ones.
readable() {
    local file
    while IFS= read -r -d '' file; do
        gzip -dc "$file" >"${file%.gz}" || return 1
    done < <(find "$1" -type f -name '*.gz' -print0)
    find "$1" -type f -name '*.txt' -exec sed -i 's/\r$//' {} +
}

# pages FOLDER: its .md and .txt files, one a line.
pages() { find "$1" -type f \( -name '*.md' -o -name '*.txt' \) | LC_ALL=C sort; }

artifacts=0
links=0
zip_folder=
for artifact in "$dist"/*; do
    case $artifact in
    */SHA256SUMS) continue ;;
    esac
    artifacts=$((artifacts + 1))
    check
    folder=$(unpack "$artifact") && readable "$folder" || {
        fail "$(basename "$artifact"): cannot be unpacked"
        continue
    }
    [ -n "$zip_folder" ] || case $artifact in *.zip) zip_folder=$folder ;; esac
    mapfile -t shipped < <(pages "$folder")
    # Each artifact has its README (README.md, or README.txt in a zip), and
    # every README has its links.
    check
    readme=$(find "$folder" -maxdepth 1 -name 'README.*' ! -name '*.gz' | head -n 1)
    if [ -z "$readme" ]; then
        fail "$(basename "$artifact"): no README"
    else
        count=$(targets "$readme" | wc -l)
        [ "$count" -ge 10 ] || fail "$(basename "$artifact"): only $count links in $(basename "$readme")"
    fi
    check
    links=$((links + $(for page in "${shipped[@]}"; do targets "$page"; done | wc -l)))
    got=$(broken "${shipped[@]}")
    [ -z "$got" ] || fail "$(basename "$artifact"): links that lead nowhere:
${got//$folder\//}"
    check
    got=$(misnamed "${shipped[@]}")
    [ -z "$got" ] || fail "$(basename "$artifact"): link texts that name no page of it:
${got//$folder\//}"
done

# manual_paths ARTIFACT FOLDER: the documents the manual pages name by
# where they are in this artifact (docs/time-zones.md and LICENSE beside
# them in a tarball, docs\time-zones.txt and LICENSE.txt in a zip, the
# pages of /usr/share/doc/quorvel from the .deb) are there, and so are the
# manual pages they refer to (quorvel-condition(1)): a zip has quorvel.txt
# alone.
manual_paths() {
    local artifact=$1 folder=$2 root path page named=0
    case $artifact in
    *.deb)
        root=$(dirname "$(dirname "$(dirname "$(dirname "$folder")")")")
        while IFS= read -r path; do
            named=$((named + 1))
            [ -e "$root$path" ] || fail "$(basename "$artifact"): the manual page names $path, which it lacks"
        done < <(gzip -dc "$root"/usr/share/man/man1/*.1.gz | unroff |
            grep -o '/usr/share/doc/quorvel/[A-Za-z0-9_./-]*[A-Za-z0-9]' | sort -u)
        while IFS= read -r page; do
            [ -e "$root/usr/share/man/man${page#*.}/$page.gz" ] ||
                fail "$(basename "$artifact"): a manual page refers to $page, which it lacks"
        done < <(gzip -dc "$root"/usr/share/man/man1/*.1.gz | unroff | referred_pages)
        ;;
    *.zip)
        while IFS= read -r path; do
            named=$((named + 1))
            [ -e "$folder/${path//\\//}" ] || fail "$(basename "$artifact"): quorvel.txt names $path, which it lacks"
        done < <(grep -oE 'docs\\[A-Za-z0-9_.-]*[A-Za-z0-9]|LICENSE\.txt' "$folder/quorvel.txt" | sort -u)
        while IFS= read -r page; do
            [ "$page" = quorvel.1 ] || fail "$(basename "$artifact"): quorvel.txt refers to $page, which it lacks"
        done < <(grep -oE 'quorvel(-[a-z]+)*\([0-9]\)' "$folder/quorvel.txt" | sed -E 's/\(([0-9])\)$/.\1/' | sort -u)
        ;;
    *-linux-*.tar.gz)
        while IFS= read -r path; do
            named=$((named + 1))
            [ -e "$folder/$path" ] || fail "$(basename "$artifact"): a manual page names $path, which it lacks"
        done < <(unroff <"$folder/quorvel.1" | grep -oE '(^| )docs/[A-Za-z0-9_./-]*[A-Za-z0-9]' | sed 's/^ //' | sort -u
            cat "$folder"/*.1 | grep -oE '^\.I LICENSE$' | sed 's/^\.I //' | sort -u)
        while IFS= read -r page; do
            [ -e "$folder/$page" ] || fail "$(basename "$artifact"): a manual page refers to $page, which it lacks"
        done < <(cat "$folder"/*.1 | unroff | referred_pages)
        ;;
    *) return 0 ;;
    esac
    [ "$named" -ge 2 ] || fail "$(basename "$artifact"): its manual pages name $named documents of it, wanted 2 or more"
}

# The roff escapes for dashes undone.
unroff() { sed 's/\\-/-/g'; }

# referred_pages: the pages of quorvel that a page (roff) refers to, as
# file names (quorvel-condition.1).
referred_pages() { grep -oE '^(\.if .* )?\.BR quorvel(-[a-z]+)* \([0-9]\)' | sed -E 's/.*\.BR ([^ ]*) \(([0-9])\)$/\1.\2/' | sort -u; }

for artifact in "$dist"/*; do
    folder=$work/unpacked/$(basename "$artifact")
    [ -d "$folder" ] || continue
    case $artifact in
    *.deb) folder=$folder/usr/share/doc/quorvel ;;
    *) folder=$folder/$(ls -A "$folder") ;;
    esac
    check
    manual_paths "$artifact" "$folder"
done

check
[ "$artifacts" -ge 11 ] || fail "only $artifacts artifacts in $dist"

# The checker on a zip that lost a page of docs/: the README's links to it
# must be found broken.
check
if [ -n "$zip_folder" ] && [ -e "$zip_folder/docs/time-zones.txt" ]; then
    cp -R "$zip_folder" "$work/lost"
    rm "$work/lost/docs/time-zones.txt"
    got=$(broken "$work/lost/README.txt")
    grep -q 'docs/time-zones.txt (no such file)' <<<"$got" ||
        fail "a zip without docs/time-zones.txt passes: $got"
else
    fail "no zip with docs/time-zones.txt to try the checker on"
fi

finish "$links links in $artifacts artifacts"
