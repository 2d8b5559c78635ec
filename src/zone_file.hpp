#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

// Zone files (TZif, RFC 8536) read in place from their bytes.
namespace quorvel::tz {

// The parts of a zone file that a lookup needs, each checked to lie inside
// the file: the 64-bit data of a version 2+ file, or the 32-bit data of a
// version 1 file.
struct zone_data {
    const unsigned char* times = nullptr;   // transition instants, ascending
    const unsigned char* indices = nullptr; // the local time type of each
    const unsigned char* types = nullptr;   // 6 bytes each: offset, dst flag, name
    const unsigned char* leaps = nullptr;   // leap-second records
    uint32_t time_count = 0;
    uint32_t type_count = 0;
    uint32_t leap_count = 0;
    unsigned width = 8;           // bytes per instant: 4 in version 1 data
    const char* footer = nullptr; // the TZ string after the data, if any
    size_t footer_size = 0;
};

// Checks the header's counts against the file's length and finds the data;
// false for a file that is damaged in any way it can tell.
bool read_zone(const unsigned char* bytes, size_t size, zone_data& zone);

// The local wall-clock time at `instant` (seconds since the epoch, counting
// the leap seconds of a zone that has them, as the system clock is taken to
// do for such a zone). An inserted leap second shows as second 60. False
// when the instant is out of range or the footer is needed and damaged.
bool zone_local_time(const zone_data& zone, int64_t instant, tm& out);

} // namespace quorvel::tz
