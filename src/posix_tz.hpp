#pragma once

#include <stddef.h>
#include <stdint.h>

// TZ rule strings as POSIX describes them: "EST5EDT,M3.2.0,M11.1.0",
// "<+0530>-5:30", "AEST-10AEDT,M10.1.0,M4.1.0/3".
namespace quorvel::tz {

// The local time of day of a change whose rule names none: 02:00.
constexpr int32_t default_change_time = 2 * 3600;

// The day of a year on which daylight saving starts or ends, and the local
// time of day (seconds, within 167:59:59 either way) at which it does.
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
    int32_t time = default_change_time;
};

struct posix_rule {
    int32_t standard_offset = 0; // seconds east of UTC
    int32_t daylight_offset = 0;
    bool has_daylight = false;
    rule_day start;
    rule_day end;
};

// Why a text is not a rule string: the first part that failed.
enum class rule_fault : unsigned char {
    none,
    standard_name,   // missing, or shorter than three characters
    standard_offset, // missing or malformed
    daylight_name,
    daylight_offset,
    no_rules,   // text after the daylight name that is no ",start,end"
    start_day,  // the start's date is malformed or out of range
    start_time, // its time is malformed or beyond 167:59:59
    end_day,
    end_time,
};

// Parses the `length` bytes at `text` (without a leading ':') as a whole
// rule string; `rule` holds nothing of use unless the result is none.
rule_fault parse_posix_rule(const char* text, size_t length, posix_rule& rule);

struct local_type {
    int32_t offset = 0; // seconds east of UTC
    bool is_daylight = false;
};

// The offset and daylight flag at `utc` (seconds since the epoch, within
// civil::max_seconds): each year's two changes in time order, the latest at
// or before `utc` in force, however many years back it lies.
local_type rule_type_at(const posix_rule& rule, int64_t utc);

} // namespace quorvel::tz
