#!/usr/bin/env bash
# The wall-clock test (tests/whole/wallclock_test.sh) with the Windows
# executable under Wine, this test run's Wine prefix as its runner.
# Usage: wine_wallclock_test.sh ARCH WINE WINESERVER DIR QUORVEL_EXE WALLCLOCK_TEST
set -u
# shellcheck source=tests/windows/wine.sh
. "$(dirname "$0")/wine.sh" "$@"
shift 5

rm -rf "$work"
exec bash "$1" "$exe" "$wine"
