#pragma once

#include <stdint.h>

// TZ rule strings as POSIX describes them: "EST5EDT,M3.2.0,M11.1.0",
// "<+0530>-5:30", "AEST-10AEDT,M10.1.0,M4.1.0/3".
namespace quorvel::tz {

// The day of a year on which daylight saving starts or ends, and the local
// time of day (seconds, -167 to 167 hours) at which it does.
struct rule_day {
    enum class form : unsigned char {
        julian,         // Jn: 1-365, February 29 never counted
        zero_based,     // n: 0-365, February 29 counted
        month_week_day, // Mm.w.d: day d (0 Sunday) of week w (5: last) of month m
    };
    form kind = form::month_week_day;
    int day = 0;   // n, or d
    int week = 0;  // w
    int month = 0; // m
    int32_t time = 7200;
};

struct posix_rule {
    int32_t standard_offset = 0; // seconds east of UTC
    int32_t daylight_offset = 0;
    bool has_daylight = false;
    rule_day start;
    rule_day end;
};

// Parses a whole rule string (without a leading ':'). False for anything
// that is not one; `rule` then holds nothing of use.
bool parse_posix_rule(const char* text, posix_rule& rule);

struct local_type {
    int32_t offset = 0; // seconds east of UTC
    bool is_daylight = false;
};

// The offset and daylight flag at `utc` (seconds since the epoch, within
// civil::max_seconds).
local_type rule_type_at(const posix_rule& rule, int64_t utc);

} // namespace quorvel::tz
