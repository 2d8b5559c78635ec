#!/usr/bin/env python3
"""Makes quorvel's built-in zone table from a zone folder.

    python3 tools/make-zone-table.py [ZONE_FOLDER] [--binary FILE | --source FILE]

ZONE_FOLDER defaults to /usr/share/zoneinfo. Every name that leads to a zone
file there (canonical zones, links and backward names, but not the posix/ and
right/ copies, localtime or posixrules) gets the rules in force from the start
of its release's year on: the last change before that moment, the changes
after it, and the footer rule that follows them. Names whose rules are the
same share one entry.

--source writes the C++ file that the build compiles (src/zone_table_data.cpp);
--binary writes the table's bytes alone, for tests that compare a table made
from this machine's database with its zone files. Without either, the
source goes to standard output.

The table's layout, every number big-endian:

  header     u16 name count, u16 entry count, u16 size of the name pool,
             u16 size of the entry pool, 8 bytes of the tzdata version
             (NUL-padded)
  names      per name, in byte order of the names: u16 offset of the name
             in the name pool, u16 entry number
  entries    per entry: u16 offset of the entry in the entry pool
  name pool  the names, each ending in NUL
  entry pool per entry: u8 type count, u8 change count, u8 footer length;
             the changes' instants (i64 each, ascending); the type of each
             (u8); the types (i32 offset east of UTC, u8 daylight flag,
             u8 0); the footer rule's text
"""
import os
import struct
import sys

HEADER = 16
LEFT_OUT_FOLDERS = {"posix", "right"}
LEFT_OUT_NAMES = {"localtime", "posixrules"}


class ZoneError(Exception):
    pass


def read_tzif(data):
    """The 64-bit data of a version 2+ zone file (32-bit of version 1):
    (transitions, type indices, types as (offset, dst), leap count, footer)."""

    def header(at):
        if data[at:at + 4] != b"TZif":
            raise ZoneError("no TZif header")
        counts = struct.unpack(">6L", data[at + 20:at + 44])
        return data[at + 4], counts

    def block(at, counts, width):
        isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt = counts
        time_format = ">%d%s" % (timecnt, "q" if width == 8 else "l")
        times = list(struct.unpack_from(time_format, data, at))
        at += timecnt * width
        indices = list(data[at:at + timecnt])
        at += timecnt
        types = []
        for i in range(typecnt):
            offset, dst, _ = struct.unpack_from(">lBB", data, at + 6 * i)
            types.append((offset, dst))
        at += 6 * typecnt + charcnt + leapcnt * (width + 4) + isstdcnt + isutcnt
        return times, indices, types, leapcnt, at

    version, counts = header(0)
    times, indices, types, leaps, end = block(44, counts, 4)
    footer = ""
    if version != 0:
        version, counts = header(end)
        times, indices, types, leaps, end = block(end + 44, counts, 8)
        text = data[end:]
        if not text.startswith(b"\n") or not text.endswith(b"\n") or text.count(b"\n") != 2:
            raise ZoneError("no footer")
        footer = text[1:-1].decode("ascii")
    return times, indices, types, leaps, footer


def first_standard(types):
    for number, (_, dst) in enumerate(types):
        if not dst:
            return number
    return 0


def entry_of(data, cutoff):
    """The table entry for one zone file's bytes: the changes from the one
    in force at `cutoff` on, with the types they use, and the footer. The
    change in force at the cutoff is moved to it: from the cutoff on, the
    table and the file agree."""
    times, indices, types, leaps, footer = read_tzif(data)
    if leaps:
        raise ZoneError("leap seconds")
    kept = [i for i, t in enumerate(times) if t > cutoff]
    before = [i for i, t in enumerate(times) if t <= cutoff]
    if before:
        kept.insert(0, before[-1])
    used = []
    for i in kept:
        if indices[i] not in used:
            used.append(indices[i])
    if not kept:
        used = [first_standard(types)]
    changes = [(max(times[i], cutoff), used.index(indices[i])) for i in kept]
    if len(used) > 255 or len(changes) > 255 or len(footer) > 255:
        raise ZoneError("too many changes or types, or too long a footer")
    entry = struct.pack(">BBB", len(used), len(changes), len(footer))
    entry += b"".join(struct.pack(">q", t) for t, _ in changes)
    entry += bytes(i for _, i in changes)
    entry += b"".join(struct.pack(">lBB", types[u][0], types[u][1], 0) for u in used)
    return entry + footer.encode("ascii")


def version_of(folder):
    try:
        with open(os.path.join(folder, "tzdata.zi"), encoding="ascii") as zi:
            first = zi.readline().split()
    except OSError:
        raise ZoneError("no tzdata.zi in %s to name the release" % folder)
    if first[:2] != ["#", "version"] or len(first) < 3 or len(first[2]) > 8:
        raise ZoneError("tzdata.zi names no release")
    return first[2]


def cutoff_of(version):
    """00:00 UTC on 1 January of the release's year."""
    year = int(version[:4])
    days = sum(366 if y % 4 == 0 and (y % 100 != 0 or y % 400 == 0) else 365
               for y in range(1970, year))
    return days * 86400


def zone_names(folder):
    for root, dirs, files in os.walk(folder, followlinks=False):
        relative = os.path.relpath(root, folder)
        if relative == ".":
            dirs[:] = [d for d in dirs if d not in LEFT_OUT_FOLDERS]
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            zone = os.path.normpath(os.path.join(relative, name))
            if zone in LEFT_OUT_NAMES or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"TZif":
                    yield zone


def make_table(folder):
    version = version_of(folder)
    cutoff = cutoff_of(version)
    entries = []
    entry_numbers = {}
    names = []
    for name in zone_names(folder):
        with open(os.path.join(folder, name), "rb") as f:
            try:
                entry = entry_of(f.read(), cutoff)
            except (ZoneError, struct.error, UnicodeDecodeError) as error:
                raise ZoneError("%s: %s" % (name, error))
        if entry not in entry_numbers:
            entry_numbers[entry] = len(entries)
            entries.append(entry)
        names.append((name.encode("ascii"), entry_numbers[entry]))
    names.sort()

    name_pool = b"".join(name + b"\0" for name, _ in names)
    entry_pool = b"".join(entries)
    if max(len(name_pool), len(entry_pool), len(names)) > 0xFFFF:
        raise ZoneError("the table outgrows its 16-bit offsets")
    table = struct.pack(">HHHH8s", len(names), len(entries), len(name_pool), len(entry_pool),
                        version.encode("ascii"))
    at = 0
    for name, number in names:
        table += struct.pack(">HH", at, number)
        at += len(name) + 1
    at = 0
    for entry in entries:
        table += struct.pack(">H", at)
        at += len(entry)
    return version, len(names), len(entries), table + name_pool + entry_pool


def source_text(version, name_count, entry_count, table):
    lines = [
        "// Made by tools/make-zone-table.py from tzdata %s: do not edit." % version,
        "// %d names, %d distinct sets of rules, %d bytes." % (name_count, entry_count, len(table)),
        '#include "zone_table.hpp"',
        "",
        "namespace quorvel::tz {",
        "",
        "const unsigned char builtin_zone_table[] = {",
    ]
    for at in range(0, len(table), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in table[at:at + 16]) + ",")
    lines += [
        "};",
        "",
        "const size_t builtin_zone_table_size = sizeof builtin_zone_table;",
        "",
        "} // namespace quorvel::tz",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    folder = "/usr/share/zoneinfo"
    binary = source = None
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg in ("--binary", "--source") and args:
            if arg == "--binary":
                binary = args.pop(0)
            else:
                source = args.pop(0)
        elif not arg.startswith("-"):
            folder = arg
        else:
            print(__doc__.split("\n\n")[1], file=sys.stderr)
            return 2
    try:
        version, name_count, entry_count, table = make_table(folder)
    except ZoneError as error:
        print("make-zone-table: %s" % error, file=sys.stderr)
        return 1
    if binary:
        with open(binary, "wb") as f:
            f.write(table)
    text = source_text(version, name_count, entry_count, table)
    if source:
        with open(source, "w", encoding="ascii") as f:
            f.write(text)
    elif not binary:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
