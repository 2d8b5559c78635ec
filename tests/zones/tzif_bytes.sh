# shellcheck shell=bash
# Zone files (RFC 8536) read and written by the byte, for the shell tests:
# tz_fixtures.sh damages files with these, and zone_whole.sh offers them to
# the zone tests. Sourced.

# be32 N: N as four bytes, most significant first.
# shellcheck disable=SC2059 # the format is the bytes, as octal escapes
be32() {
    printf "$(printf '\\%03o' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)))"
}

# be32_at FILE OFFSET: the four bytes at OFFSET, most significant first.
be32_at() {
    local bytes
    bytes=$(od -An -t x1 -j "$2" -N 4 "$1" | tr -d ' \n')
    echo $((16#$bytes))
}

# put32 FILE OFFSET N: writes N over the four bytes at OFFSET.
put32() {
    be32 "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# putbyte FILE OFFSET BYTE: writes the byte with value BYTE at OFFSET.
# shellcheck disable=SC2059 # the format is the byte, as an octal escape
putbyte() {
    printf "$(printf '\\%03o' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# The header of a zone file: the magic, the version, fifteen unused bytes and
# the six counts (UT/local indicators, standard/wall indicators, leap
# seconds, transitions, local time types, abbreviation characters).
header() {
    printf 'TZif%s' "$1"
    head -c 15 /dev/zero
    shift
    local n
    for n; do be32 "$n"; done
}

# Offsets of the counts in a header.
isutcnt=20 isstdcnt=24 leapcnt=28 timecnt=32 typecnt=36 charcnt=40

# data_length FILE OFFSET TIME_SIZE: the length of the data that the header at
# OFFSET announces, with transition times of TIME_SIZE bytes.
data_length() {
    local f=$1 at=$2 size=$3
    echo $(($(be32_at "$f" $((at + timecnt))) * (size + 1) + $(be32_at "$f" $((at + typecnt))) * 6 +
        $(be32_at "$f" $((at + charcnt))) + $(be32_at "$f" $((at + leapcnt))) * (size + 4) +
        $(be32_at "$f" $((at + isstdcnt))) + $(be32_at "$f" $((at + isutcnt)))))
}

# second_header FILE: the offset of the 64-bit header, after the 32-bit data.
second_header() { echo $((44 + $(data_length "$1" 0 4))); }
