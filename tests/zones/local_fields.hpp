#pragma once

// A local time as the oracle tests compare it: every field of a struct tm
// that the conversion fills, worked out here from an instant and an offset
// with the calendar of the hardening checks, which shares no code with
// src/.
#include "../hardening/calendar.hpp"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>

namespace quorvel::oracle {

using hardening::civil_date;
using hardening::civil_from_days;
using hardening::days_from_civil;
using hardening::weekday_from_days;

constexpr std::int64_t day_seconds = 86400;
constexpr std::int64_t hour_seconds = 3600;

struct fields {
    long long year;
    int month, day, hour, minute, second, weekday, yearday, isdst;
    auto tied() const {
        return std::tie(year, month, day, hour, minute, second, weekday, yearday, isdst);
    }
    bool operator==(const fields& other) const { return tied() == other.tied(); }
    bool operator!=(const fields& other) const { return !(*this == other); }
};

inline fields fields_of(const std::tm& t) {
    return {t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
            t.tm_sec,           t.tm_wday,    t.tm_yday, t.tm_isdst};
}

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}

// The fields of the instant seen `offset` seconds east of UTC.
inline fields fields_at(std::int64_t instant, std::int64_t offset, bool daylight) {
    const std::int64_t local = instant + offset;
    const long long days = floor_div(local, day_seconds);
    const int seconds = static_cast<int>(local - days * day_seconds);
    const civil_date date = civil_from_days(days);
    return {date.year,
            date.month,
            date.day,
            seconds / 3600,
            seconds / 60 % 60,
            seconds % 60,
            weekday_from_days(days),
            static_cast<int>(days - days_from_civil({date.year, 1, 1})),
            daylight ? 1 : 0};
}

inline std::string show(const std::optional<fields>& f) {
    if (!f)
        return "no answer";
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d wday %d yday %d isdst %d",
                  f->year, f->month, f->day, f->hour, f->minute, f->second, f->weekday, f->yearday,
                  f->isdst);
    return text;
}

inline long long utc_year(std::int64_t instant) {
    return civil_from_days(floor_div(instant, day_seconds)).year;
}

inline std::int64_t utc_instant(long long year, int month, int day, std::int64_t hour = 0,
                                std::int64_t minute = 0, std::int64_t second = 0) {
    return days_from_civil({year, month, day}) * day_seconds + hour * 3600 + minute * 60 + second;
}

} // namespace quorvel::oracle
