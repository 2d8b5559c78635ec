#!/usr/bin/env python3
"""Makes quorvel's built-in zone table from a zone folder.

    python3 tools/make-zone-table.py [ZONE_FOLDER] [--binary FILE | --source FILE]
    python3 tools/make-zone-table.py [ZONE_FOLDER] --compare TABLE_SOURCE
    python3 tools/make-zone-table.py --names TABLE_SOURCE

ZONE_FOLDER defaults to /usr/share/zoneinfo. It must be built "fat" (zic -b
fat, as Debian builds it): a slim folder leaves out changes that its rule
strings do not give (Asia/Gaza's after 2072), and is refused. Every name
that leads to a zone file there (canonical zones, links and backward names,
but not the posix/ and right/ copies, localtime or posixrules) gets the
rules in force from the table's start on: 1 January of the release's year
at 00:00 in the easternmost zone (UTC+14), when that day has begun
everywhere. An entry holds the type in force at the start, as a change at
the start, then each change of offset or daylight flag in the release's
year and the ten after it, whether the file or its footer rule gives it;
then the later changes that the footer rule does not give, and the rule. A
zone that keeps one offset from the start on holds that offset alone, with
neither change nor rule. So an entry depends on what the zone does from the
start on, not on how zic wrote the file, and names whose rules are the same
share one.

--source writes the C++ file that the build compiles
(zone-table/zone_table_data.cpp); --binary writes the table's bytes alone.
Without either, the source goes to standard output.

--compare reads the table of a source file that --source wrote, makes the
entries of ZONE_FOLDER from that table's start, and writes
  table RELEASE START   the table's release and start (seconds since 1970)
  folder RELEASE        the folder's release
  same NAME             for a name whose entry is the same in both
  other NAME            for a name of either that the other lacks or whose
                        entry differs (its rules changed between releases)

--names writes the names of the table in a source file, one a line.

The table's layout, every number big-endian:

  header      8 bytes of the tzdata release (NUL-padded); u32 the table's
              start, seconds since 1970; u16 folder count, u16 name count,
              u16 entry count; u16 size of the folder text, of the name
              text and of the entry pool
  folders     per folder, in byte order of the folders' names ("America/",
              with its '/'; the empty one, of the names without a folder,
              first): u16 where its name ends in the folder text, u16 where
              its names end in the name records
  names       per name, in byte order within its folder: u16 where the
              name, less its folder, ends in the name text; u8 its entry
              number
  entries     per entry: u16 where it ends in the entry pool
  folder text the folders' names, one after the other: each starts where
              the one before ends
  name text   the names less their folders, likewise
  entry pool  per entry: u8 type count, u8 change count; the changes'
              instants (i32 each, seconds from the table's start,
              ascending); the type of each (u8); the types (i32 offset
              east of UTC, u8 daylight flag, u8 0); the footer rule's text,
              to the entry's end (none: the last change's type holds)
"""
import os
import re
import struct
import sys

LEFT_OUT_FOLDERS = {"posix", "right"}
LEFT_OUT_NAMES = {"localtime", "posixrules"}
EASTERNMOST = 14 * 3600
# Each change of the release's year and the ten after it is spelled out:
# a lookup finds it among the changes at a few instructions each, where the
# footer's rule costs some two thousand at every run.
SPELLED_OUT_YEARS = 11
DAY = 86400


class ZoneError(Exception):
    pass


# --- Zone files ---------------------------------------------------------------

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
        old_count = len(times)
        version, counts = header(end)
        times, indices, types, leaps, end = block(end + 44, counts, 8)
        # zic -b slim leaves the 32-bit data out, and with it the changes
        # that the footer does not give (Gaza's to 2086 stop at 2072).
        if old_count < sum(1 for t in times if -2**31 <= t < 2**31):
            raise ZoneError("a slim zone file (zic -b slim); build the folder with zic -b fat")
        text = data[end:]
        if not text.startswith(b"\n") or not text.endswith(b"\n") or text.count(b"\n") != 2:
            raise ZoneError("no footer")
        footer = text[1:-1].decode("ascii")
    return times, indices, types, leaps, footer


# --- Footer rules, read and applied as src/posix_tz.cpp does ------------------

NAME = r"(?:[A-Za-z]{3,}|<[A-Za-z0-9+-]{3,}>)"
CLOCK = r"[+-]?\d+(?::\d*)?(?::\d*)?"
DAY_RULE = r"(?:J\d+|\d+|M\d+\.\d+\.\d+)(?:/" + CLOCK + ")?"
RULE = re.compile("^" + NAME + "(?P<standard>" + CLOCK + ")(?:" + NAME + "(?P<daylight>" + CLOCK
                  + ")?(?:,(?P<start>" + DAY_RULE + "),(?P<end>" + DAY_RULE + "))?)?$")


def clock_seconds(text, cap=False):
    """[+-]hh[:mm[:ss]] in seconds; an offset's parts capped at 24:59:59."""
    sign = -1 if text.startswith("-") else 1
    parts = [int(part or 0) for part in text.lstrip("+-").split(":")] + [0, 0]
    hours, minutes, seconds = parts[:3]
    if cap:
        hours, minutes, seconds = min(hours, 24), min(minutes, 59), min(seconds, 59)
    return sign * (hours * 3600 + minutes * 60 + seconds)


def parse_rule(text):
    """(standard offset, daylight offset or None, start, end), offsets east
    of UTC; a day is (form, number, week, month, time)."""
    match = RULE.match(text)
    if not match:
        raise ZoneError("a footer this script does not read: %r" % text)
    standard = -clock_seconds(match["standard"], cap=True)
    if match.end("standard") == len(text):
        return standard, None, None, None
    daylight = standard + 3600
    if match["daylight"] is not None:
        daylight = -clock_seconds(match["daylight"], cap=True)
    if match["start"] is None:
        return standard, daylight, ("M", 0, 2, 3, 7200), ("M", 0, 1, 11, 7200)
    return standard, daylight, day_rule(match["start"]), day_rule(match["end"])


def day_rule(text):
    day, _, time = text.partition("/")
    seconds = clock_seconds(time) if time else 7200
    if day.startswith("M"):
        month, week, weekday = (int(n) for n in day[1:].split("."))
        return ("M", weekday, week, month, seconds)
    if day.startswith("J"):
        return ("J", int(day[1:]), 0, 0, seconds)
    return ("n", int(day), 0, 0, seconds)


def is_leap(year):
    return year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)


def days_from_civil(year, month, day):
    """Days from 1970-01-01 (Howard Hinnant's algorithm)."""
    year -= month <= 2
    era = year // 400
    year_of_era = year - era * 400
    day_of_year = (153 * (month + (-3 if month > 2 else 9)) + 2) // 5 + day - 1
    day_of_era = year_of_era * 365 + year_of_era // 4 - year_of_era // 100 + day_of_year
    return era * 146097 + day_of_era - 719468


def day_in_year(rule_day, year):
    form, day, week, month, _ = rule_day
    january_first = days_from_civil(year, 1, 1)
    if form == "n":
        return january_first + day
    if form == "J":
        return january_first + day - 1 + (1 if day >= 60 and is_leap(year) else 0)
    first = days_from_civil(year, month, 1)
    next_month = days_from_civil(year + (month == 12), month % 12 + 1, 1)
    result = first + (day - (first + 4) % 7 + 7) % 7 + (week - 1) * 7
    while result >= next_month:
        result -= 7
    return result


def year_of(utc):
    year = 1970 + utc // (365 * DAY)
    while days_from_civil(year, 1, 1) * DAY > utc:
        year -= 1
    while days_from_civil(year + 1, 1, 1) * DAY <= utc:
        year += 1
    return year


def rule_type_at(rule, utc):
    """(offset, daylight flag) at `utc`, as posix_tz.cpp's rule_type_at."""
    standard, daylight, start, end = rule
    if daylight is None:
        return standard, 0
    year = year_of(utc + standard)
    found, in_daylight, latest = False, False, 0
    for y in range(year - 2, year + 2):
        starts = day_in_year(start, y) * DAY + start[4] - standard
        ends = day_in_year(end, y) * DAY + end[4] - daylight
        if starts < ends and starts <= utc < ends:
            return daylight, 1
        if starts <= utc and (not found or starts > latest):
            latest, in_daylight, found = starts, True, True
        if ends <= utc and (not found or ends >= latest):
            latest, in_daylight, found = ends, False, True
    return (daylight, 1) if in_daylight else (standard, 0)


def rule_changes(rule, first, last):
    """The instants from `first` to `last` at which the rule changes."""
    standard, daylight, start, end = rule
    if daylight is None:
        return []
    changes = []
    for y in range(year_of(first) - 1, year_of(last) + 2):
        changes.append(day_in_year(start, y) * DAY + start[4] - standard)
        changes.append(day_in_year(end, y) * DAY + end[4] - daylight)
    return [c for c in changes if first <= c <= last]


# --- Entries ------------------------------------------------------------------

def first_standard(types):
    for number, (_, dst) in enumerate(types):
        if not dst:
            return number
    return 0


def zone_steps(times, indices, types, footer, start, until):
    """A zone from `start` on as a reader of its file sees it, as steps
    (instant, (offset, dst)): the type in force at the start, then each
    change of offset or daylight flag, the footer's too, to `until` or the
    file's last change, whichever is later; and the footer's rule. A file
    without changes goes by its first standard type whatever its footer
    says; after a file's last change, the footer holds."""
    rule = parse_rule(footer) if footer and times else None

    def type_at(instant):
        before = [i for i, t in enumerate(times) if t <= instant]
        if not before:
            return types[first_standard(types)]
        if before[-1] == len(times) - 1 and rule is not None:
            return rule_type_at(rule, instant)
        return types[indices[before[-1]]]

    instants = [start] + [t for t in times if t > start]
    if rule is not None:
        instants += rule_changes(rule, max(start, times[-1]), until)
    steps = []
    for instant in sorted(set(instants)):
        kind = type_at(instant)
        if not steps or steps[-1][1] != kind:
            steps.append((instant, kind))
    return steps, rule


def footer_holds_from(steps, rule, at):
    """Whether the footer alone gives what the steps from `steps[at]` on
    and the footer after them give: after the last step a reader goes by
    the footer, so the steps after `at` may be left out. Both are steps, so
    they agree if they agree at every step of either."""
    last = steps[-1][0]
    instants = [t for t, _ in steps[at:]] + rule_changes(rule, steps[at][0], last)
    for instant in instants:
        given = [step for step in steps if step[0] <= instant][-1][1]
        if instant < last and rule_type_at(rule, instant) != given:
            return False
    return True


def canonical_steps(steps, rule, until):
    """The steps less those from `until` on that the footer gives. Without
    a footer the last step's type holds: none can go."""
    if rule is None:
        return steps
    keep = len(steps) - 1
    while keep > 0 and steps[keep][0] >= until and footer_holds_from(steps, rule, keep - 1):
        keep -= 1
    return steps[:keep + 1]


def entry_of(data, start, until):
    """The table entry for one zone file's bytes: its steps from `start`
    on, each until `until` spelled out."""
    times, indices, types, leaps, footer = read_tzif(data)
    if leaps:
        raise ZoneError("leap seconds")
    steps, rule = zone_steps(times, indices, types, footer, start, until)
    steps = canonical_steps(steps, rule, until)
    if len(steps) == 1 and (rule is None or rule[1] is None):
        # One offset from the start on: its type alone, without a change,
        # and no footer to read at every lookup.
        used = [steps[0][1] if rule is None else (rule[0], 0)]
        steps, footer = [], ""
    else:
        used = []
        for _, kind in steps:
            if kind not in used:
                used.append(kind)
        footer = footer if rule is not None else ""
    if len(used) > 255 or len(steps) > 255 or len(footer) > 255:
        raise ZoneError("too many changes or types, or too long a footer")
    if any(not -2**31 <= t - start < 2**31 for t, _ in steps):
        raise ZoneError("a change too far from the table's start for 32 bits")
    entry = struct.pack(">BB", len(used), len(steps))
    entry += b"".join(struct.pack(">l", t - start) for t, _ in steps)
    entry += bytes(used.index(kind) for _, kind in steps)
    entry += b"".join(struct.pack(">lBB", offset, dst, 0) for offset, dst in used)
    return entry + footer.encode("ascii")


# --- The folder and the table -------------------------------------------------

def version_of(folder):
    try:
        with open(os.path.join(folder, "tzdata.zi"), encoding="ascii") as zi:
            first = zi.readline().split()
    except OSError:
        raise ZoneError("no tzdata.zi in %s to name the release" % folder)
    if first[:2] != ["#", "version"] or len(first) < 3 or len(first[2]) > 8:
        raise ZoneError("tzdata.zi names no release")
    return first[2]


def start_of(version):
    """1 January of the release's year, 00:00 at UTC+14."""
    return days_from_civil(int(version[:4]), 1, 1) * DAY - EASTERNMOST


def spelled_out_until(start):
    """1 January 00:00 UTC, SPELLED_OUT_YEARS after the start's year."""
    return days_from_civil(year_of(start + EASTERNMOST) + SPELLED_OUT_YEARS, 1, 1) * DAY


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


def entries_of(folder, start):
    """{name: entry} for every zone name of the folder."""
    until = spelled_out_until(start)
    entries = {}
    for name in zone_names(folder):
        with open(os.path.join(folder, name), "rb") as f:
            try:
                entries[name] = entry_of(f.read(), start, until)
            except (ZoneError, struct.error, UnicodeDecodeError) as error:
                raise ZoneError("%s: %s" % (name, error))
    return entries


def split_name(name):
    """The folder, up to and with the last '/', and the rest."""
    folder, slash, last = name.rpartition("/")
    return (folder + slash).encode("ascii"), last.encode("ascii")


def layout(version, start, entries_by_name):
    """The table's bytes."""
    entries = []
    numbers = {}
    for name in sorted(entries_by_name):
        numbers.setdefault(entries_by_name[name], len(entries))
        if len(numbers) > len(entries):
            entries.append(entries_by_name[name])
    if len(entries) > 255:
        raise ZoneError("more than 255 distinct entries")
    names = sorted((split_name(n), numbers[e]) for n, e in entries_by_name.items())
    folders = []
    for (folder, _), _ in names:
        if not folders or folders[-1] != folder:
            folders.append(folder)
    folder_text = b"".join(folders)
    name_text = b"".join(last for (_, last), _ in names)
    entry_pool = b"".join(entries)
    if max(len(folder_text), len(name_text), len(entry_pool), len(names)) > 0xFFFF:
        raise ZoneError("the table outgrows its 16-bit offsets")
    table = struct.pack(">8sLHHHHHH", version.encode("ascii"), start, len(folders), len(names),
                        len(entries), len(folder_text), len(name_text), len(entry_pool))
    text_end = 0
    for folder in folders:
        text_end += len(folder)
        names_end = sum(1 for (f, _), _ in names if f <= folder)
        table += struct.pack(">HH", text_end, names_end)
    text_end = 0
    for (_, last), number in names:
        text_end += len(last)
        table += struct.pack(">HB", text_end, number)
    pool_end = 0
    for entry in entries:
        pool_end += len(entry)
        table += struct.pack(">H", pool_end)
    return table + folder_text + name_text + entry_pool, len(entries)


def make_table(folder):
    version = version_of(folder)
    start = start_of(version)
    entries = entries_of(folder, start)
    table, entry_count = layout(version, start, entries)
    return version, len(entries), entry_count, table


def read_table(table):
    """(release, start, {name: entry}) of a table's bytes."""
    version, start, folder_count, name_count, entry_count, folder_size, name_size, pool_size = \
        struct.unpack_from(">8sLHHHHHH", table)
    at = 24
    folder_records = [struct.unpack_from(">HH", table, at + 4 * i) for i in range(folder_count)]
    at += 4 * folder_count
    name_records = [struct.unpack_from(">HB", table, at + 3 * i) for i in range(name_count)]
    at += 3 * name_count
    entry_ends = [struct.unpack_from(">H", table, at + 2 * i)[0] for i in range(entry_count)]
    at += 2 * entry_count
    folder_text = table[at:at + folder_size]
    name_text = table[at + folder_size:at + folder_size + name_size]
    pool = table[at + folder_size + name_size:]
    entries = [pool[a:b] for a, b in zip([0] + entry_ends, entry_ends)]
    names = {}
    text_start = names_start = 0
    for text_end, names_end in folder_records:
        folder = folder_text[text_start:text_end].decode("ascii")
        for i in range(names_start, names_end):
            begin = name_records[i - 1][0] if i else 0
            last = name_text[begin:name_records[i][0]].decode("ascii")
            names[folder + last] = entries[name_records[i][1]]
        text_start, names_start = text_end, names_end
    return version.rstrip(b"\0").decode("ascii"), start, names


def table_of_source(path):
    with open(path, encoding="ascii") as f:
        body = f.read().split("{", 1)[1].split("}", 1)[0]
    return bytes(int(byte, 16) for byte in re.findall(r"0x([0-9a-f]{2})", body))


def comparison(folder, source):
    version, start, built_in = read_table(table_of_source(source))
    made = entries_of(folder, start)
    lines = ["table %s %d" % (version, start), "folder %s" % version_of(folder)]
    for name in sorted(set(built_in) | set(made)):
        same = name in built_in and name in made and built_in[name] == made[name]
        lines.append("%s %s" % ("same" if same else "other", name))
    return "\n".join(lines) + "\n"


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
    options = {}
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg in ("--binary", "--source", "--compare", "--names") and args:
            options[arg] = args.pop(0)
        elif not arg.startswith("-"):
            folder = arg
        else:
            print(__doc__.split("\n\n")[1], file=sys.stderr)
            return 2
    try:
        if "--names" in options:
            _, _, names = read_table(table_of_source(options["--names"]))
            sys.stdout.write("".join(name + "\n" for name in sorted(names)))
            return 0
        if "--compare" in options:
            sys.stdout.write(comparison(folder, options["--compare"]))
            return 0
        version, name_count, entry_count, table = make_table(folder)
    except (ZoneError, OSError, struct.error, IndexError, UnicodeDecodeError, ValueError) as error:
        print("make-zone-table: %s" % error, file=sys.stderr)
        return 1
    if "--binary" in options:
        with open(options["--binary"], "wb") as f:
            f.write(table)
    text = source_text(version, name_count, entry_count, table)
    if "--source" in options:
        with open(options["--source"], "w", encoding="ascii") as f:
            f.write(text)
    elif "--binary" not in options:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
