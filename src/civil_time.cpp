/*
 * Converts between days counted from 1970-01-01 and proleptic Gregorian dates, and splits a count
 * of seconds into tm fields. Both directions shift the count to start at 0000-03-01 and cut it
 * into 400-year eras of 146097 days, so the arithmetic inside an era is the same for every era.
 * broken_down takes the day and second of day with floor_div, then the date, the weekday and the
 * day of the year from them.
 */
#include "civil_time.hpp"

namespace quorvel::civil {

namespace {

constexpr int64_t seconds_per_day = 86400;
// Days in a 400-year cycle, and from 0000-03-01 to 1970-01-01.
constexpr int64_t days_per_era = 146097;
constexpr int64_t epoch_shift = 719468;

} // namespace

// Years counted from March, so that the leap day ends a year: then the day
// of the year gives the month without a table.
civil_date date_of_day(int64_t days) {
    days += epoch_shift;
    const int64_t era = floor_div(days, days_per_era);
    const int64_t day_of_era = days - era * days_per_era;
    // The divisions drop one leap day per four years, add back the century days and drop the era's
    // final leap day: day 1460, 0004-02-29, gives (1460 - 1) / 365 = 3, still year 3.
    const int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t month_from_march = (5 * day_of_year + 2) / 153;
    const auto day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    // Months 10 and 11 from March are January and February, which belong to the next calendar
    // year, hence the added year below.
    const auto month =
        static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int64_t floor_div(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    // C++ division truncates towards zero: for -1 second, -1 / 86400 is 0, and 0 > -1 lowers it to
    // -1, the day before the epoch.
    return quotient * divisor > value ? quotient - 1 : quotient;
}

bool is_leap_year(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int days_in_month(int64_t year, int month) {
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

int64_t days_from_civil(civil_date date) {
    const int64_t year = date.month <= 2 ? date.year - 1 : date.year;
    const int64_t era = floor_div(year, 400);
    const int64_t year_of_era = year - era * 400;
    const int64_t month_from_march = date.month > 2 ? date.month - 3 : date.month + 9;
    const int64_t day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
    const int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * days_per_era + day_of_era - epoch_shift;
}

int64_t year_of_day(int64_t days) {
    return date_of_day(days).year;
}

int weekday_of_day(int64_t days) {
    // 1970-01-01 was a Thursday.
    return static_cast<int>((days % 7 + 7 + 4) % 7);
}

bool broken_down(int64_t seconds, tm& out) {
    if (!in_range(seconds))
        return false;
    const int64_t days = floor_div(seconds, seconds_per_day);
    const auto second_of_day = static_cast<int>(seconds - days * seconds_per_day);
    const civil_date date = date_of_day(days);
    out.tm_sec = second_of_day % 60;
    out.tm_min = second_of_day / 60 % 60;
    out.tm_hour = second_of_day / 3600;
    out.tm_mday = date.day;
    out.tm_mon = date.month - 1;
    out.tm_year = static_cast<int>(date.year - 1900);
    out.tm_wday = weekday_of_day(days);
    out.tm_yday = static_cast<int>(days - days_from_civil({date.year, 1, 1}));
    return true;
}

} // namespace quorvel::civil
