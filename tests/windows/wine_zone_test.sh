#!/usr/bin/env bash
# The Windows executable under Wine: TZ values the C runtime would misread,
# set aside, and its own form read.
# See wine.sh for what the Wine tests share.
# Usage: wine_zone_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

# A TZ the C runtime would misread is set aside, and Windows' own zone
# applies. Wine derives that zone from the Unix TZ (or /etc/localtime) of
# the process it starts, so TZ=Zone wine quorvel.exe must show the wall
# clock of TZ=Zone date; the wineserver's own TZ plays no part. The
# runtime's own form still counts, seconds included; and a zone misread
# as "Eur", offset 0, would show UTC or UTC+1, which Kolkata (UTC+5:30)
# and St John's (UTC-3:30 or -2:30) never are.
[ -e /usr/share/zoneinfo/Europe/Berlin ] ||
    skip "no time zone database to compare with (Debian package: tzdata)"
zones=(
    Europe/Berlin Asia/Kolkata America/St_Johns Asia/Kathmandu
    # Abbreviations of four letters, POSIX rules, offsets beyond a day.
    CEST-2 'CET-1CEST,M3.5.0,M10.5.0/3' 'NZST-12NZDT,M9.5.0,M4.1.0/3' XXX-25
    # Lookalikes that a best-fit conversion would make IST-5:30.
    ＩＳＴ-5:30 IST−5:30
    # The runtime's own form.
    IST-5:30 XXX-5:30:15 XXX+11:45 EST5EDT UTC GMT
)
differs_from_utc=0
for zone in "${zones[@]}"; do
    check
    before=$(TZ=$zone date +%H:%M)
    utc=$(date -u +%H:%M)
    TZ=$zone direct 00:00 00:00
    after=$(TZ=$zone date +%H:%M)
    shown=$(report_time "$work/out")
    [ "$shown" = "$before" ] || [ "$shown" = "$after" ] ||
        fail "TZ=$zone: quorvel.exe showed '$shown', date showed $before then $after:" \
            "$(visible "$work/out")"
    [ "$before" != "$utc" ] && differs_from_utc=$((differs_from_utc + 1))
    no_stderr "TZ=$zone"
done
# Not vacuous: most of these zones are off UTC at any time of year.
[ "$differs_from_utc" -ge 10 ] || fail "only $differs_from_utc zones differ from UTC now"

finish "zone"
