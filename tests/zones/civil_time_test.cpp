#include "civil_time.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using quorvel::civil::broken_down;
using quorvel::civil::max_seconds;

struct row {
    std::int64_t seconds;
    long long year;
    int month, day, hour, minute, second, weekday, yearday;
};

// Answers of glibc's gmtime_r.
const row rows[] = {
    // The epoch and the second before it.
    {0LL, 1970, 1, 1, 0, 0, 0, 4, 0},
    {-1LL, 1969, 12, 31, 23, 59, 59, 3, 364},
    // The end of a 400-year era (2000, 1600, 2400 are leap years) ...
    {951782399LL, 2000, 2, 28, 23, 59, 59, 1, 58},
    {951825600LL, 2000, 2, 29, 12, 0, 0, 2, 59},
    {951868800LL, 2000, 3, 1, 0, 0, 0, 3, 60},
    {978307199LL, 2000, 12, 31, 23, 59, 59, 0, 365},
    {-11670998400LL, 1600, 2, 29, 0, 0, 0, 2, 59},
    {13574585228LL, 2400, 2, 29, 6, 7, 8, 2, 59},
    {13574649600LL, 2400, 3, 1, 0, 0, 0, 3, 60},
    {-11644473600LL, 1601, 1, 1, 0, 0, 0, 1, 0},
    // ... and centuries that are not leap years.
    {-2203977600LL, 1900, 2, 28, 0, 0, 0, 3, 58},
    {-2203891200LL, 1900, 3, 1, 0, 0, 0, 4, 59},
    {4107538800LL, 2100, 2, 28, 23, 0, 0, 0, 58},
    {4107542400LL, 2100, 3, 1, 0, 0, 0, 1, 59},
    // Ends of common and leap years, and March 1 after a common February.
    {1798761599LL, 2026, 12, 31, 23, 59, 59, 4, 364},
    {1861876800LL, 2028, 12, 31, 12, 0, 0, 0, 365},
    {920246400LL, 1999, 3, 1, 0, 0, 0, 1, 59},
    // Year 1, year 0 and before: the proleptic calendar goes on.
    {-62135596800LL, 1, 1, 1, 0, 0, 0, 1, 0},
    {-62167219200LL, 0, 1, 1, 0, 0, 0, 6, 0},
    {-62167219201LL, -1, 12, 31, 23, 59, 59, 5, 364},
    // The limits of what converts.
    {36028797018963968LL, 1141709097, 6, 13, 6, 26, 8, 0, 163},
    {-36028797018963968LL, -1141705158, 7, 20, 17, 33, 52, 0, 200},
};

TEST(civil_time, fields_at_calendar_edges) {
    for (const row& r : rows) {
        std::tm out{};
        out.tm_isdst = 7;
        ASSERT_TRUE(broken_down(r.seconds, out)) << r.seconds;
        EXPECT_EQ(out.tm_year + 1900LL, r.year) << r.seconds;
        EXPECT_EQ(out.tm_mon + 1, r.month) << r.seconds;
        EXPECT_EQ(out.tm_mday, r.day) << r.seconds;
        EXPECT_EQ(out.tm_hour, r.hour) << r.seconds;
        EXPECT_EQ(out.tm_min, r.minute) << r.seconds;
        EXPECT_EQ(out.tm_sec, r.second) << r.seconds;
        EXPECT_EQ(out.tm_wday, r.weekday) << r.seconds;
        EXPECT_EQ(out.tm_yday, r.yearday) << r.seconds;
        EXPECT_EQ(out.tm_isdst, 7) << "left as it was";
    }
}

TEST(civil_time, leap_years) {
    // Every fourth year, but not centuries, except every fourth century;
    // years before 100 and before 0 alike.
    const struct {
        long long year;
        bool leap;
    } years[] = {{2024, true},  {2026, false}, {1980, true},  {2000, true}, {1900, false},
                 {2100, false}, {2400, true},  {4, true},     {96, true},   {100, false},
                 {0, true},     {-4, true},    {-100, false}, {-400, true}};
    for (const auto& y : years)
        EXPECT_EQ(quorvel::civil::is_leap_year(y.year), y.leap) << y.year;
}

TEST(civil_time, first_of_every_month_round_trips) {
    // days_from_civil and broken_down must agree on the first of each
    // month, in a common and a leap year.
    for (const long long year : {2026LL, 2028LL}) {
        for (int month = 1; month <= 12; ++month) {
            const std::int64_t days = quorvel::civil::days_from_civil({year, month, 1});
            std::tm out{};
            ASSERT_TRUE(broken_down(days * 86400, out));
            EXPECT_EQ(out.tm_year + 1900LL, year) << year << "-" << month;
            EXPECT_EQ(out.tm_mon + 1, month) << year << "-" << month;
            EXPECT_EQ(out.tm_mday, 1) << year << "-" << month;
        }
    }
    EXPECT_EQ(quorvel::civil::days_from_civil({2026, 7, 1}), 20635);
}

TEST(civil_time, beyond_the_limits_nothing_is_touched) {
    for (const std::int64_t seconds : {max_seconds + 1, -max_seconds - 1, INT64_MAX, INT64_MIN}) {
        std::tm out{};
        out.tm_year = 42;
        EXPECT_FALSE(broken_down(seconds, out)) << seconds;
        EXPECT_EQ(out.tm_year, 42) << seconds;
    }
}

} // namespace
