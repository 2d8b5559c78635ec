#pragma once

#include <stdint.h>
#include <time.h>

// Proleptic Gregorian calendar arithmetic on seconds and days counted from
// 1970-01-01 00:00:00, with no time zone of its own.
namespace quorvel::civil {

// The widest instant, either way from the epoch, that converts: about a
// billion years, which keeps every sum below and tm_year inside int.
constexpr int64_t max_seconds = int64_t{1} << 55;

// Whether a count of seconds lies within max_seconds of the epoch.
constexpr bool in_range(int64_t seconds) {
    return seconds >= -max_seconds && seconds <= max_seconds;
}

bool is_leap_year(int64_t year);

// The days of `month` (1 to 12) in `year`.
int days_in_month(int64_t year, int month);

// Division that rounds towards minus infinity, so that an instant before the
// epoch falls on the day (or year) it lies in.
int64_t floor_div(int64_t value, int64_t divisor);

struct civil_date {
    int64_t year;
    int month; // 1-12
    int day;   // 1-31
};

// Days from 1970-01-01 to the date.
int64_t days_from_civil(civil_date date);

// The date of a day counted from 1970-01-01.
civil_date date_of_day(int64_t days);

// The year that contains the given day.
int64_t year_of_day(int64_t days);

// 0 for Sunday.
int weekday_of_day(int64_t days);

// Fills every field of `out` but tm_isdst (left as it was) from a count of
// local seconds. False, with `out` untouched, beyond max_seconds.
bool broken_down(int64_t seconds, tm& out);

} // namespace quorvel::civil
