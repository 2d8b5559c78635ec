#!/usr/bin/env bash
# Every link of README.md and docs/*.md leads somewhere: a relative link to
# a file or folder that exists, and a #fragment to a heading of the page it
# names, as GitHub makes anchors of headings. Links to other sites are not
# followed (the tests run offline). The checker is first run on pages made
# here, whose broken links are known, so that it cannot pass by finding
# nothing.
# Usage: doc_links_test.sh
set -u

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$(dirname "$0")/lib.sh"

# Byte-wise: the slugs below lower-case ASCII letters only and keep every
# other byte of a UTF-8 letter, as GitHub keeps letters of any script.
export LC_ALL=C

# prose FILE: the lines outside fenced code blocks, each prefixed with its
# line number and a tab; a fence is three or more backquotes or tildes,
# indented by up to three spaces, and ends at a fence of the same character.
prose() {
    awk '
        match($0, /^ ? ? ?(```+|~~~+)/) {
            mark = substr($0, RSTART + RLENGTH - 1, 1)
            if (fence == "") { fence = mark; next }
            if (mark == fence) { fence = ""; next }
        }
        fence == "" { print NR "\t" $0 }
    ' "$1"
}

# slug TEXT: the anchor GitHub gives a heading: its text without markup,
# lower case, without punctuation other than - and _, blanks as -.
slug() {
    printf '%s\n' "$1" | sed -E \
        -e 's/!?\[([^]]*)\]\([^)]*\)/\1/g' \
        -e 's/<[^>]*>//g' \
        -e 'y/ABCDEFGHIJKLMNOPQRSTUVWXYZ/abcdefghijklmnopqrstuvwxyz/' \
        -e 's/[][!"#$%&'\''()*+,./:;<=>?@\\^`{|}~]//g' \
        -e 's/ /-/g'
}

# anchors FILE: every anchor of a Markdown page, one a line: its ATX
# headings' slugs, a repeated one with -1, -2... as GitHub numbers them, and
# the ids and names of HTML anchors.
anchors() {
    local text base name
    declare -A seen=()
    while IFS= read -r text; do
        base=$(slug "$text")
        name=$base
        if [ -n "${seen[$base]+x}" ]; then
            seen[$base]=$((seen[$base] + 1))
            name=$base-${seen[$base]}
        else
            seen[$base]=0
        fi
        printf '%s\n' "$name"
    done < <(prose "$1" | cut -f 2- |
        sed -nE 's/^ {0,3}#{1,6}([ \t]+(.*))?$/\2/p' | sed -E 's/[ \t]+#+[ \t]*$//; s/[ \t]+$//')
    prose "$1" | grep -oE '<a [^>]*(id|name)="[^"]+"' | sed -E 's/.*(id|name)="([^"]+)"/\2/'
}

# targets FILE: "LINE<tab>TARGET" for each link of the page's prose: inline
# links and images, [text](target "title"), and reference definitions,
# [label]: target. Code spans are no links and are dropped first.
targets() {
    # shellcheck disable=SC2016 # backquotes, not an expansion
    prose "$1" | sed -E 's/`[^`]*`//g' | awk -F '\t' '
        {
            line = $2
            if (match(line, /^ ? ? ?\[[^]]+\]:[ \t]*[^ \t]+/)) {
                target = substr(line, RSTART, RLENGTH)
                sub(/^ ? ? ?\[[^]]+\]:[ \t]*/, "", target)
                print $1 "\t" target
                next
            }
            while (match(line, /\]\([ \t]*<?[^) \t>]*>?/)) {
                target = substr(line, RSTART + 2, RLENGTH - 2)
                gsub(/^[ \t]*<?|>$/, "", target)
                print $1 "\t" target
                line = substr(line, RSTART + RLENGTH)
            }
        }
    '
}

# broken FILE...: prints "FILE:LINE: TARGET (why)" for each link that leads
# nowhere. Paths are relative to the page's folder.
broken() {
    local file line target path fragment dir
    for file; do
        dir=$(dirname "$file")
        while IFS=$'\t' read -r line target; do
            case $target in
            "" | [a-zA-Z]*:*) continue ;; # another site, mail; an empty link is no link
            esac
            path=${target%%#*}
            fragment=
            [ "$path" != "$target" ] && fragment=${target#*#}
            if [ -z "$path" ]; then
                path=$file
            else
                path=$dir/$path
            fi
            if [ ! -e "$path" ]; then
                echo "$file:$line: $target (no such file)"
            elif [ -n "$fragment" ]; then
                case $path in
                *.md)
                    anchors "$path" | grep -qxF -- "$fragment" ||
                        echo "$file:$line: $target (no such heading)"
                    ;;
                *) echo "$file:$line: $target (a fragment of a page that is not Markdown)" ;;
                esac
            fi
        done < <(targets "$file")
    done
}

# The checker itself, on pages whose broken links are known: headings with
# code, links and punctuation in them, a repeated heading, a heading inside
# a fenced block (no anchor), and links inside code (no links).
mkdir -p "$work/pages/docs"
cat >"$work/pages/README.md" <<'PAGE'
# Title

## Scripts under `set -e`
## cmd.exe and PowerShell
## Install [the zip](docs/a.md)
## Usage
## Usage
### Linux: a tarball #
<a id="custom"></a>

```sh
# Not a heading
see [x](missing-in-code.md) and [y](#not-a-heading)
```

Good: [a](#scripts-under-set--e), [b](#cmdexe-and-powershell), [c](#install-the-zip),
[d](#usage-1), [e](#linux-a-tarball), [f](docs/a.md#first-part), [g](docs/),
[h](https://example.org/#nowhere), ![i](docs/a.md), [j](<docs/a.md>), [k](#custom),
[l](docs/a.md "a title"), `[m](missing-in-a-code-span.md)`.
Broken: [n](#usage-2), [o](#not-a-heading), [p](docs/missing.md), [q](docs/a.md#nowhere),
[r](#Usage), [s](LICENSE#top).

[ref]: docs/also-missing.md
PAGE
printf '# A\n\n## First part\n\nBack to [the top](../README.md#title).\n' >"$work/pages/docs/a.md"
: >"$work/pages/LICENSE"
p=$work/pages/README.md
want="$p:20: #usage-2 (no such heading)
$p:20: #not-a-heading (no such heading)
$p:20: docs/missing.md (no such file)
$p:20: docs/a.md#nowhere (no such heading)
$p:21: #Usage (no such heading)
$p:21: LICENSE#top (a fragment of a page that is not Markdown)
$p:23: docs/also-missing.md (no such file)"
check
got=$(broken "$p" "$work/pages/docs/a.md")
[ "$got" = "$want" ] || fail "the checker on known pages found:
$got
wanted:
$want"

# The project's pages.
pages=("$repo/README.md" "$repo"/docs/*.md)
check
[ "${#pages[@]}" -ge 5 ] || fail "wanted README.md and the pages of docs/, found: ${pages[*]}"
check
links=$(for page in "${pages[@]}"; do targets "$page"; done | wc -l)
[ "$links" -ge 20 ] || fail "only $links links found in ${pages[*]}: the collection is broken"
check
got=$(broken "${pages[@]}")
[ -z "$got" ] || fail "links that lead nowhere:
${got//$repo\//}"

finish "$links links in ${#pages[@]} pages"
