#pragma once

#include "posix_tz.hpp"

#include <stddef.h>
#include <stdint.h>
#include <time.h>

// Zone files (TZif, RFC 8536) read in place from their bytes.
namespace quorvel::tz {

// The parts of a zone file that a lookup needs, each checked to lie inside
// the file: the 64-bit data of a version 2+ file, or the 32-bit data of a
// version 1 file, and the footer's rule.
struct zone_data {
    const unsigned char* times = nullptr;   // transition instants, ascending
    const unsigned char* indices = nullptr; // the local time type of each
    const unsigned char* types = nullptr;   // 6 bytes each: offset, dst flag, name
    const unsigned char* leaps = nullptr;   // leap-second records
    uint32_t time_count = 0;
    uint32_t type_count = 0;
    uint32_t leap_count = 0;
    uint32_t first_standard = 0; // the type before the first transition
    unsigned width = 8;          // bytes per instant: 4 in version 1 data
    int64_t base = 0;            // what the instants count from: 0 in a file
    bool has_rule = false;       // false for an empty footer or none
    posix_rule rule;             // the footer's, for instants after the table
};

// Why a file is refused: the first check that failed.
enum class zone_fault : unsigned char {
    none,
    no_magic,            // it does not begin "TZif"
    no_types,            // a type count of 0
    no_characters,       // a designation character count of 0
    flag_counts,         // more standard or UT flags than types
    truncated,           // the counts need more bytes than the file has
    bad_daylight_flag,   // a type's flag neither 0 nor 1
    bad_designation,     // a type's name index at or past the character count
    bad_type_index,      // a transition's type at or past the type count
    unsorted,            // transitions not strictly ascending
    no_footer,           // version 2+ data not followed by "\n"
    unterminated_footer, // a footer without its closing "\n"
    bad_footer,          // a footer that is no rule string
    trailing_bytes,      // bytes after the footer (version 1: after the data)
    // The built-in table (zone_table.hpp):
    not_in_table,     // no such name: not damage, but no zone either
    bad_name,         // a name outside the table's names
    bad_entry_number, // an entry number at or past the entry count
    bad_entry,        // an entry outside the table's entries
};

// Checks the header's counts against the file's length, finds the data and
// reads the footer; `zone` is of use only when the result is none.
zone_fault read_zone(const unsigned char* bytes, size_t size, zone_data& zone);

// Checks the types and transitions that `zone` points at (`characters`:
// the designation character count) and finds its first standard type, as
// read_zone does with a file's.
zone_fault check_zone(zone_data& zone, uint32_t characters);

// The local wall-clock time at `instant` (seconds since the epoch, counting
// the leap seconds of a zone that has them, as the system clock is taken to
// do for such a zone). An inserted leap second shows one second past the
// local time of the second before it (second 60 at whole minutes). False
// when the instant is out of range.
bool zone_local_time(const zone_data& zone, int64_t instant, tm& out);

} // namespace quorvel::tz
