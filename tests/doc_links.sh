# shellcheck shell=bash
# Follows the links of Markdown pages, as GitHub reads them; sourced by the
# tests that check the pages of the repository (doc_links_test.sh) and of
# every release artifact (packaging/dist_links_test.sh).
# `broken PAGE...` prints each link that leads nowhere, `misnamed PAGE...`
# each link whose text names a page that is not there. A page may be a
# Markdown page under another name (a .txt of a Windows zip): its headings
# are its anchors all the same.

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
                *.md | *.txt)
                    anchors "$path" | grep -qxF -- "$fragment" ||
                        echo "$file:$line: $target (no such heading)"
                    ;;
                *) echo "$file:$line: $target (a fragment of a page that is not Markdown)" ;;
                esac
            fi
        done < <(targets "$file")
    done
}


# page_texts FILE: "LINE<tab>TEXT" for each inline link of the page's prose
# whose text is the name of a page (docs/time-zones.md, CHANGELOG.txt),
# without the backquotes of a code span.
page_texts() {
    prose "$1" | awk -F '\t' '
        {
            line = $2
            while (match(line, /\[[^]]*\]\(/)) {
                text = substr(line, RSTART + 1, RLENGTH - 3)
                gsub(/`/, "", text)
                if (text ~ /^[A-Za-z0-9_.\/-]+\.(md|txt)$/) print $1 "\t" text
                line = substr(line, RSTART + RLENGTH)
            }
        }
    '
}

# misnamed FILE...: prints "FILE:LINE: [TEXT] (no such file)" for each link
# whose text names a page that is not there, relative to the page's folder:
# a link whose target was renamed (page.md to page.txt) and its text not.
misnamed() {
    local file line text
    for file; do
        while IFS=$'\t' read -r line text; do
            [ -e "$(dirname "$file")/$text" ] || echo "$file:$line: [$text] (no such file)"
        done < <(page_texts "$file")
    done
}
