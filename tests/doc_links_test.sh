#!/usr/bin/env bash
# Every link of README.md, docs/*.md and zone-table/README.md leads
# somewhere: a relative link to a file or folder that exists, and a
# #fragment to a heading of the page it names, as GitHub makes anchors of
# headings; a link text that names a page (docs/time-zones.md) names one
# that exists. Links to other sites are not followed (the tests run
# offline). The checker is first run on pages made here, whose broken links
# are known, so that it cannot pass by finding nothing.
# Usage: doc_links_test.sh
set -u

repo=$(cd "$(dirname "$0")/.." && pwd -P)
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/doc_links.sh"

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
[l](docs/a.md "a title"), `[m](missing-in-a-code-span.md)`, [docs/a.md](docs/a.md#first-part).
Broken: [n](#usage-2), [o](#not-a-heading), [p](docs/missing.md), [q](docs/a.md#nowhere),
[r](#Usage), [s](LICENSE#top).
Misnamed: [docs/a.txt](docs/a.md), [`CHANGELOG.md`](LICENSE).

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
$p:24: docs/also-missing.md (no such file)"
check
got=$(broken "$p" "$work/pages/docs/a.md")
[ "$got" = "$want" ] || fail "the checker on known pages found:
$got
wanted:
$want"
want="$p:22: [docs/a.txt] (no such file)
$p:22: [CHANGELOG.md] (no such file)"
check
got=$(misnamed "$p" "$work/pages/docs/a.md")
[ "$got" = "$want" ] || fail "the link texts on known pages found:
$got
wanted:
$want"

# The project's pages.
pages=("$repo/README.md" "$repo"/docs/*.md "$repo/zone-table/README.md")
check
[ "${#pages[@]}" -ge 5 ] || fail "wanted README.md and the pages of docs/, found: ${pages[*]}"
check
links=$(for page in "${pages[@]}"; do targets "$page"; done | wc -l)
[ "$links" -ge 20 ] || fail "only $links links found in ${pages[*]}: the collection is broken"
check
got=$(broken "${pages[@]}")
[ -z "$got" ] || fail "links that lead nowhere:
${got//$repo\//}"
check
got=$(misnamed "${pages[@]}")
[ -z "$got" ] || fail "link texts that name no page:
${got//$repo\//}"

finish "$links links in ${#pages[@]} pages"
