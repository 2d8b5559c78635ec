#!/usr/bin/env bash
# The zone reading of a quorvel executable on broken zone files and things
# that are no zone file: damaged headers and data, files cut short, files
# too large, a version 1 file, missing footers, devices, folders, links
# that lead nowhere and a file it may not read. A damaged file is UTC;
# none may crash or hang the executable. See zone_whole.sh.
# Usage: zone_bad_test.sh EXE [RUNNER...]
set -u
# shellcheck source=tests/zones/zone_whole.sh
. "$(dirname "$0")/zone_whole.sh" "$@"

# broken NAME: a copy of the fat zone Test/Near (UTC+9:30 for two minutes
# from the start, then UTC-7; 64-bit data after the 32-bit data) to break,
# as $work/bad/NAME.
broken() {
    cp "$work/zones/fat/Test/Near" "$work/bad/$1"
    echo "$work/bad/$1"
}

# Damaged counts, magic and version in the 64-bit header (at offset v2) or
# both headers, and damaged data after them. A damaged file is UTC, which
# the cases compare with; glibc reads some of them on. The files that are
# still whole are compared with `date`.
damaged_header_cases() {
    local near=$work/zones/fat/Test/Near v2 f types
    v2=$(second_header "$near")
    types=$(($(be32_at "$near" $((v2 + timecnt))) * 9 + v2 + 44))
    f=$(broken magic) && putbyte "$f" 3 70 && as_utc "TZ=$f"
    f=$(broken magic2) && putbyte "$f" $((v2 + 3)) 70 && as_utc "TZ=$f"
    # Versions other than 2 to 4: read as version 2 (5), or as a 32-bit
    # file whose 64-bit data goes unread (1).
    f=$(broken version5) && putbyte "$f" 4 53 && putbyte "$f" $((v2 + 4)) 53 && as_date "TZ=$f"
    f=$(broken version1) && putbyte "$f" 4 49 && putbyte "$f" $((v2 + 4)) 49 && as_date "TZ=$f"
    local count value
    for count in timecnt typecnt charcnt leapcnt isstdcnt isutcnt; do
        for value in 0 1 255 256 1000 65535 2147483647 4294967295; do
            f=$(broken "$count-$value") && put32 "$f" $((v2 + ${!count})) "$value" || continue
            # Test/Near has no leap seconds: a count of 0 is the truth. Any
            # other changed count cuts the data short, or leaves bytes
            # (flag bytes, say, where the footer's newline should be).
            if [ "$count-$value" = leapcnt-0 ]; then
                as_date "TZ=$f"
            else
                as_utc "TZ=$f"
            fi
        done
    done
    # Counts of the 32-bit header far too large, the 64-bit data intact.
    f=$(broken v1-counts) && put32 "$f" $timecnt 2147483647 && put32 "$f" $charcnt 2147483647 &&
        as_utc "TZ=$f"
    # The transitions' type indexes past the types; an offset at the ends
    # of its range (whole); an abbreviation index past the characters; a
    # daylight flag other than 0 and 1.
    local last_index=$((types - 1))
    f=$(broken type-index) && putbyte "$f" "$last_index" 200 && as_utc "TZ=$f"
    f=$(broken type-index-4) && putbyte "$f" "$last_index" 4 && as_utc "TZ=$f"
    local type
    for type in 0 1 2 3; do
        for value in 2147483647 2147483648 4294967295 90000; do
            f=$(broken "offset-$type-$value") && put32 "$f" $((types + 6 * type)) "$value" &&
                as_date "TZ=$f"
        done
        f=$(broken "abbreviation-$type") && putbyte "$f" $((types + 6 * type + 5)) 255 &&
            as_utc "TZ=$f"
        f=$(broken "isdst-$type") && putbyte "$f" $((types + 6 * type + 4)) 7 && as_utc "TZ=$f"
    done
    # Transitions out of order: the first one moved past all the others.
    f=$(broken unordered) && put32 "$f" $((v2 + 44)) 2147483647 && put32 "$f" $((v2 + 48)) -1 &&
        as_utc "TZ=$f"
}

# Cut at lengths in and around each header, the data and the rule string.
truncated_cases() {
    local form f length v2 size
    for form in slim fat; do
        f=$work/zones/$form/Test/Near
        size=$(stat -c %s "$f")
        v2=$(second_header "$f")
        for length in 0 1 4 5 20 43 44 45 $((v2 - 1)) "$v2" $((v2 + 44)) $((v2 + 45)) \
            $(((v2 + size) / 2)) $((size - 12)) $((size - 2)) $((size - 1)); do
            head -c "$length" "$f" >"$work/bad/$form-$length"
            # Damaged, every one: UTC. Where the footer lacks only its
            # closing newline, glibc reads the rule that is left.
            as_utc "TZ=$work/bad/$form-$length"
        done
    done
}

# Files larger than any zone of the database: a valid zone of some 34,000
# bytes with thousands of transitions; a real one followed by a megabyte of
# zeros, or 300 copies of it end to end; a megabyte of zeros alone.
oversized_cases() {
    {
        local month
        for month in Jan Mar May Jul Sep Nov; do echo "Rule Big 1800 2037 - $month 1 0:00 1:00 D"; done
        for month in Feb Apr Jun Aug Oct Dec; do echo "Rule Big 1800 2037 - $month 1 0:00 0 S"; done
        echo 'Zone Test/Big 9:00 Big X%sX'
    } >"$work/bad/big.source"
    zic -b fat -d "$work/bad" "$work/bad/big.source" || fail "zic: Test/Big"
    as_date "TZ=$work/bad/Test/Big"
    local zone=$zoneinfo/Asia/Tokyo
    # Bytes after the footer make a file damaged, and one that fills the
    # reader's buffer cannot be known whole: UTC both, where glibc reads on.
    { cat "$zone" && head -c 1048576 /dev/zero; } >"$work/bad/padded"
    as_utc "TZ=$work/bad/padded"
    local i
    for ((i = 0; i < 300; i++)); do cat "$zone"; done >"$work/bad/repeated"
    as_utc "TZ=$work/bad/repeated"
    head -c 1048576 /dev/zero >"$work/bad/zeros"
    as_utc "TZ=$work/bad/zeros"
}

# A 32-bit-only file (version 1): the 32-bit data of Test/Near alone.
version1_case() {
    local near=$work/zones/fat/Test/Near
    head -c "$(second_header "$near")" "$near" >"$work/bad/version1-only"
    putbyte "$work/bad/version1-only" 4 0
    as_date "TZ=$work/bad/version1-only"
}

# A version 2+ file whose footer (a newline, the rule string, a newline)
# is missing, or is a newline alone: damaged, and UTC, as glibc has it.
missing_footer_cases() {
    local zone=$zoneinfo/Europe/Berlin rule
    rule=$(tail -n 1 "$zone")
    head -c -$((${#rule} + 2)) "$zone" >"$work/bad/no-footer"
    head -c -$((${#rule} + 1)) "$zone" >"$work/bad/newline-footer"
    local f
    for f in no-footer newline-footer; do as_utc "TZ=$work/bad/$f"; done
}

# Things that are no zone file at all.
not_a_file_cases() {
    ln -s "$work/nowhere" "$work/bad/dangling"
    ln -s loop "$work/bad/loop"
    mkdir -p "$work/bad/folder"
    local tz
    for tz in "$work/bad/dangling" "$work/bad/loop" "$work/bad/folder" "$work/bad/folder/" \
        "$zoneinfo" "$zoneinfo/" /dev/zero /dev/null /dev/full /proc/self/mem /proc/self/environ \
        /etc/passwd "$zoneinfo/tzdata.zi" "$zoneinfo/zone.tab" "$zoneinfo/leapseconds"; do
        as_utc "TZ=$tz"
        as_utc "TZ=:$tz"
    done
    # An unreadable file. The superuser reads any file, so as root the case
    # runs as nobody, who may pass through the folders but not read it, with
    # a copy of the executable nobody may run (the original may lie in a
    # folder of root's alone).
    cp "$work/zones/fat/Test/Near" "$work/bad/unreadable"
    chmod 000 "$work/bad/unreadable"
    if [ "$(id -u)" != 0 ]; then
        as_utc "TZ=$work/bad/unreadable"
    elif [ -z "$no_nobody" ]; then
        chmod 711 "$work" "$work/bad"
        local own_exe=$exe
        exe=$work/bad/quorvel
        install -m 755 "$own_exe" "$exe"
        wrap=("${nobody[@]}")
        as_utc "TZ=$work/bad/unreadable"
        wrap=()
        exe=$own_exe
    else
        echo "$no_nobody: the unreadable file is left out"
    fi
}

# As root, the unreadable file is read as nobody, through setpriv: checked
# before any case runs, so that a missing or failing tool is reported as
# such and cannot throw away failures already counted. In a user namespace
# that maps root alone there is no nobody, and the run outside it has the
# case: no_nobody says so.
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
no_nobody=
check_nobody() {
    [ "$(id -u)" = 0 ] || return 0
    if ! awk '$1 <= 65534 && 65534 < $1 + $3 { found = 1 } END { exit !found }' /proc/self/uid_map; then
        no_nobody="no user but root here (a user namespace)"
        return 0
    fi
    need "Debian package: util-linux" setpriv
    local said
    said=$("${nobody[@]}" true 2>&1) || skip "${nobody[*]} true failed, so the unreadable file cannot be tried: $said"
}

bad_cases() {
    make_zones
    mkdir -p "$work/bad"
    guard=(timeout 20)
    truncated_cases
    damaged_header_cases
    oversized_cases
    version1_case
    missing_footer_cases
    not_a_file_cases
    guard=()
    summary "broken zone files"
}

check_nobody
plant_decoys
bad_cases
finish "$(basename "$exe") bad"
