#!/usr/bin/env bash
# The Windows executable's PE headers, read byte by byte: the format and CPU
# of its target, stripped, and the oldest Windows it starts on; and its
# size.
# Usage: pe_header_test.sh quorvel.exe TARGET
# TARGET: x86_64 (a PE32+ for x86-64) or x86 (a PE32 for i386).
set -u
. "$(dirname "$0")/../lib.sh"

exe=$1
target=$2
manifest=$(dirname "$0")/../../src/quorvel.manifest.in

# The COFF machine field ("PE\0\0" and the machine, as bytes) and the
# optional header's magic for each target.
case $target in
x86_64) signature=504500006486 magic=523 format="x86-64 PE32+" ;;
x86) signature=504500004c01 magic=267 format="i386 PE32" ;;
*)
    echo "unknown target: $target"
    exit 2
    ;;
esac

# u16 OFFSET / u32 OFFSET: little-endian numbers in the executable.
u16() { od -An -t u2 --endian=little -j "$1" -N 2 "$exe" | tr -d ' '; }
u32() { od -An -t u4 --endian=little -j "$1" -N 4 "$exe" | tr -d ' '; }

# The PE signature at the offset at 0x3c, then the machine; the optional
# header's magic follows the 20 bytes of the COFF header.
check
[ "$(od -An -t c -N 2 "$exe" | tr -d ' ')" = MZ ] || fail "$exe is no DOS/PE executable"
pe=$(u32 60)
[ "$(od -An -t x1 -j "$pe" -N 6 "$exe" | tr -d ' \n')" = "$signature" ] &&
    [ "$(u16 $((pe + 24)))" = "$magic" ] ||
    fail "$exe is no $format executable: signature and machine" \
        "$(od -An -t x1 -j "$pe" -N 6 "$exe" | tr -d ' \n'), magic $(u16 $((pe + 24)))"

# Stripped: the COFF header points to no symbol table (whose string table
# also names the long .debug_* sections), and no section is for debugging.
check
[ "$(u32 $((pe + 12)))" = 0 ] && [ "$(u32 $((pe + 16)))" = 0 ] ||
    fail "a symbol table of $(u32 $((pe + 16))) entries at $(u32 $((pe + 12)))"
check
sections=$(u16 $((pe + 6)))
table=$((pe + 24 + $(u16 $((pe + 20)))))
names=$(for ((i = 0; i < sections; i++)); do
    dd if="$exe" bs=1 skip=$((table + 40 * i)) count=8 status=none | tr -d '\0'
    echo
done)
[ "$(wc -l <<<"$names")" -ge 3 ] && grep -qx .text <<<"$names" || fail "no section table: $names"
debugging=$(grep -E '^(/|\.debug|\.zdebug)' <<<"$names") &&
    fail "debugging sections: $(tr '\n' ' ' <<<"$debugging")"

# The oldest Windows the manifest names, Vista (6.0), as the operating
# system and subsystem versions the loader checks. Their offsets in the
# optional header are the same in PE32 and PE32+.
check
versions="$(u16 $((pe + 24 + 40))).$(u16 $((pe + 24 + 42))) $(u16 $((pe + 24 + 48))).$(u16 $((pe + 24 + 50)))"
[ "$versions" = "6.0 6.0" ] || fail "OS and subsystem versions $versions, wanted 6.0 6.0"
check
grep -q 'supportedOS Id="{e2011457-1546-43c5-a5fe-008deee3d3f0}"' "$manifest" ||
    fail "the manifest no longer names Vista first: update the PE versions in src/windows.cmake"

# At most 64 KiB with the built-in zone table: a byte more is a fault to
# look into, as the size goal of the Linux executables is.
check
size=$(stat -c %s "$exe")
[ "$size" -le 65536 ] || fail "$exe is $size bytes, more than 64 KiB"

finish "$target PE headers"
