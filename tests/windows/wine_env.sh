# shellcheck shell=bash
# The environment every Wine run of the tests has, for the prefix of ARCH
# in DIR: sourced with $arch and $dir set, by wine.sh and wine_prefix.sh.
# Nothing of the machine's own Wine setup or home is used or touched: the
# prefix and the home Wine links its user folders to are both in DIR.
export WINEPREFIX="$dir/prefix"
export HOME="$dir/home"
# Debian's wineserver makes a folder of its own under TMPDIR each time it
# starts, and leaves it behind: in DIR, it goes when the prefix does.
export TMPDIR="$dir/tmp"
export WINEARCH=$arch
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
