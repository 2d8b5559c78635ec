#pragma once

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

// The zone file that TZ unset stands for, the zone name that TZ set but
// empty stands for, and the folder names are looked up in when TZDIR is
// unset or empty.
constexpr const char* system_zone = "/etc/localtime";
constexpr const char* empty_tz_zone = "Universal";
constexpr const char* system_zone_folder = "/usr/share/zoneinfo";

// Room for any zone file in the database, many times over; a file of this
// size or larger is refused.
constexpr size_t max_zone_file = 65536;

// The values of TZ and TZDIR, null when unset.
struct zone_settings {
    const char* tz;
    const char* tzdir;
};

// The zone TZ names: a zone file (TZ unset: system_zone; empty:
// empty_tz_zone under TZDIR; an absolute path; otherwise a name under
// TZDIR); for a name whose file is missing, the built-in table's zone of
// that name; else a rule string; else UTC. A leading ':' is dropped. False
// only when `instant` is out of range.
bool local_time(int64_t instant, zone_settings settings, file_reader read, tm& out);

} // namespace quorvel::tz
