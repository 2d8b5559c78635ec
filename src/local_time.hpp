#pragma once

#include "posix_tz.hpp"
#include "zone_file.hpp"

#include <stddef.h>
#include <stdint.h>
#include <time.h>

// The local time of an instant under the TZ and TZDIR settings, read the way
// the system's C library reads them.
namespace quorvel::tz {

// What became of reading a file: a missing one is told apart from one that
// exists and cannot be read (a folder, no permission), since only a zone
// name without a file may be looked up in the built-in table.
enum class file_read : unsigned char { done, missing, failed };

// Reads the file at `path` into `buffer`, as much of it as fits in
// `capacity` bytes.
using file_reader = file_read (*)(const char* path, unsigned char* buffer, size_t capacity,
                                  size_t& size);

// Writes the target of the symbolic link at `path` to `target`, terminated;
// false when `path` is no link, or the target does not fit in `capacity`
// bytes with its terminator.
using link_reader = bool (*)(const char* path, char* target, size_t capacity);

// The zone file that TZ unset stands for and the folder names are looked up
// in when TZDIR is unset or empty, on POSIX systems; and the zone name that
// TZ set but empty stands for.
constexpr const char* system_zone = "/etc/localtime";
constexpr const char* system_zone_folder = "/usr/share/zoneinfo";
constexpr const char* empty_tz_zone = "Universal";

// Room for any zone file in the database, many times over; a file of this
// size or larger is refused.
constexpr size_t max_zone_file = 65536;

// The values of TZ and TZDIR, null when unset, and where the platform keeps
// its zones: the file an unset TZ stands for and the folder names are looked
// up in when TZDIR is unset or empty. Null for either: the platform has no
// such place, and only the built-in table answers for names. The link reader
// reads where a missing system zone leads, whose path may name a zone of the
// table; null: it is not asked.
struct zone_settings {
    const char* tz;
    const char* tzdir;
    const char* system_zone = tz::system_zone;
    const char* system_folder = system_zone_folder;
    link_reader read_link = nullptr;
};

// A zone that TZ names: a zone file's or the built-in table's, or a rule
// string.
struct named_zone {
    bool is_rule = false;
    zone_data zone;
    posix_rule rule;
};

// Reads the zone TZ names: a zone file (TZ unset: the system zone; empty:
// empty_tz_zone under TZDIR; an absolute path; otherwise a name under
// TZDIR); for a file that is missing, the built-in table's zone that its
// name names, however spelt (see zone_name.hpp), or that its path names
// after a "zoneinfo" folder (for the system zone: the path its dangling link
// leads to); else a rule string. A leading ':' is dropped. False when TZ
// names none of them; `found` then holds nothing of use. A zone file's data
// lives in a buffer of this module, good until the next call.
bool find_zone(zone_settings settings, file_reader read, named_zone& found);

// The local time at `instant` in a zone find_zone found. False only when
// `instant` is out of range.
bool zone_time(const named_zone& zone, int64_t instant, tm& out);

// The local time at `instant` in the zone TZ names, or in UTC when it names
// none, as the system's C library reads TZ. False only when `instant` is out
// of range.
bool local_time(int64_t instant, zone_settings settings, file_reader read, tm& out);

} // namespace quorvel::tz
