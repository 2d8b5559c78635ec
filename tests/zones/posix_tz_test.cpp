#include "posix_tz.hpp"

#include "../hardening/calendar.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using quorvel::tz::posix_rule;
using quorvel::tz::rule_fault;
using quorvel::tz::rule_type_at;

constexpr std::int32_t h = 3600;

rule_fault parse(const std::string& text, posix_rule& rule) {
    return quorvel::tz::parse_posix_rule(text.data(), text.size(), rule);
}

TEST(posix_tz, valid_forms_and_their_offsets) {
    struct row {
        const char* text;
        std::int32_t standard;
        bool has_daylight;
        std::int32_t daylight;
    } rows[] = {
        // Offsets are hours west; [+|-]hh[:mm[:ss]], each part optional.
        {"EST5", -5 * h, false, 0},
        {"XXX+5", -5 * h, false, 0},
        {"XXX-5:30", 5 * h + 1800, false, 0},
        {"XXX-5:30:15", 5 * h + 1815, false, 0},
        {"XXX-1:", h, false, 0},
        {"XXX-0001", h, false, 0},
        {"abcdefghijklmnopqrstuvwxyz0", 0, false, 0},
        // Quoted names take digits and signs.
        {"<+0530>-5:30", 5 * h + 1800, false, 0},
        {"<UTC-1>1", -h, false, 0},
        // glibc caps hours at 24 and minutes and seconds at 59.
        {"XXX-24:59:59", 24 * h + 3599, false, 0},
        {"XXX-25", 24 * h, false, 0},
        {"XXX+99999999999999999999", -24 * h, false, 0},
        {"XXX-0:99:99", 3599, false, 0},
        // Daylight saving, one hour ahead unless given.
        {"EST5EDT", -5 * h, true, -4 * h},
        {"EST5EDT4", -5 * h, true, -4 * h},
        {"XXX5YYY3,M3.2.0,M11.1.0", -5 * h, true, -3 * h},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", h, true, 0},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", -2 * h, true, -h},
        {"XXX5YYY,J1,J365", -5 * h, true, -4 * h},
        {"XXX5YYY,0,365", -5 * h, true, -4 * h},
        {"XXX5YYY,M1.1.0/-167,M12.5.6/167:59:59", -5 * h, true, -4 * h},
        // What follows a complete end rule is ignored, as glibc ignores it.
        {"XXX5YYY,M3.2.0,M11.1.0 ", -5 * h, true, -4 * h},
        {"XXX5YYY,M3.2.0,M11.1.0,extra", -5 * h, true, -4 * h},
        // A lone comma is no rules at all, as glibc reads it on purpose.
        {"XXX5YYY,", -5 * h, true, -4 * h},
        {"XXX5YYY3,", -5 * h, true, -3 * h},
    };
    for (const row& r : rows) {
        posix_rule rule;
        ASSERT_EQ(parse(r.text, rule), rule_fault::none) << r.text;
        EXPECT_EQ(rule.standard_offset, r.standard) << r.text;
        EXPECT_EQ(rule.has_daylight, r.has_daylight) << r.text;
        if (r.has_daylight) {
            EXPECT_EQ(rule.daylight_offset, r.daylight) << r.text;
        }
    }
}

TEST(posix_tz, invalid_forms_and_why) {
    const struct {
        const char* text;
        rule_fault why;
    } rows[] = {
        // Names: three letters at least, or <...> of three allowed bytes.
        {"", rule_fault::standard_name},
        {"ab3", rule_fault::standard_name},
        {"a3", rule_fault::standard_name},
        {"<AB>-5", rule_fault::standard_name},
        {"<A_B>5", rule_fault::standard_name},
        {"<ABC-5", rule_fault::standard_name},
        {"\303\204\303\204\303\2045", rule_fault::standard_name}, // "ÄÄÄ5"
        {"XXX5YT4", rule_fault::daylight_name},
        {"XXX5<YY>4", rule_fault::daylight_name},
        // A name without an offset, or a sign without digits.
        {"X1X5", rule_fault::standard_name},
        {"XXX", rule_fault::standard_offset},
        {"America", rule_fault::standard_offset},
        {"Foo/Bar", rule_fault::standard_offset},
        {"XXX+", rule_fault::standard_offset},
        {"XXX-:30", rule_fault::standard_offset},
        // Junk where a daylight name must begin.
        {"XXX5 ", rule_fault::daylight_name},
        {"XXX5:30x", rule_fault::daylight_name},
        {"XXX5;YYY", rule_fault::daylight_name},
        {"XXX5,M3.2.0,M11.1.0", rule_fault::daylight_name},
        // Junk after the daylight part, or rules missing or out of range.
        {"XXX5YYY ", rule_fault::daylight_offset},
        {"XXX5YYY+", rule_fault::daylight_offset},
        {"XXX5YYY4x", rule_fault::no_rules},
        {"XXX5YYY,,", rule_fault::start_day},
        {"XXX5YYY,M3.2.0", rule_fault::end_day},
        {"XXX5YYY,M3.2.0,", rule_fault::end_day},
        {"XXX5YYY,M3.2.0;M11.1.0", rule_fault::end_day},
        {"XXX5YYY,J0,J365", rule_fault::start_day},
        {"XXX5YYY,J1,J366", rule_fault::end_day},
        {"XXX5YYY,0,366", rule_fault::end_day},
        {"XXX5YYY,M0.1.0,M11.1.0", rule_fault::start_day},
        {"XXX5YYY,M13.1.0,M11.1.0", rule_fault::start_day},
        {"XXX5YYY,M3.0.0,M11.1.0", rule_fault::start_day},
        {"XXX5YYY,M3.6.0,M11.1.0", rule_fault::start_day},
        {"XXX5YYY,M3.5.7,M11.1.0", rule_fault::start_day},
        {"XXX5YYY,M3.2,M11.1.0", rule_fault::start_day},
        {"XXX5YYY,M3.2.0/,M11.1.0", rule_fault::start_time},
        // Change times reach 167:59:59 in all, either way, and no further.
        {"XXX5YYY,M3.2.0/168,M11.1.0", rule_fault::start_time},
        {"XXX5YYY,M3.2.0/167:60,M11.1.0", rule_fault::start_time},
        {"XXX5YYY,M3.2.0/0:10080,M11.1.0", rule_fault::start_time},
        {"XXX5YYY,M3.2.0/0:0:604800,M11.1.0", rule_fault::start_time},
        {"XXX5YYY,M3.2.0,M11.1.0/-168", rule_fault::end_time},
        {"XXX5YYY,M3.2.0,M11.1.0/-0:99999999999", rule_fault::end_time},
        // Ten times a bound, which a number that stops growing must not
        // mistake for the bound.
        {"XXX5YYY,J1,J3650", rule_fault::end_day},
        {"XXX5YYY,0,3650", rule_fault::end_day},
        {"XXX5YYY,M120.1.0,M11.1.0", rule_fault::start_day},
    };
    for (const auto& row : rows) {
        posix_rule rule;
        EXPECT_EQ(parse(row.text, rule), row.why) << row.text;
    }
}

TEST(posix_tz, only_the_given_bytes_are_read) {
    // A footer is read in place: its length ends it, not a terminator.
    const std::string text = "XXX5YYY,M3.2.0,M11.1.0";
    posix_rule rule;
    EXPECT_EQ(quorvel::tz::parse_posix_rule(text.data(), 4, rule), rule_fault::none);
    EXPECT_FALSE(rule.has_daylight);
    EXPECT_EQ(quorvel::tz::parse_posix_rule(text.data(), 14, rule), rule_fault::end_day);
    const std::string with_nul("XXX5\0YYY", 8);
    EXPECT_EQ(parse(with_nul, rule), rule_fault::daylight_name);
}

TEST(posix_tz, change_times_at_face_value) {
    // 1:99 is 02:39 and 0:0:7200 is 02:00, as glibc reads them; the rule
    // holds its times in seconds.
    const struct {
        const char* text;
        std::int32_t start;
        std::int32_t end;
    } rows[] = {
        {"XXX5YYY,M3.2.0/1:99,M11.1.0", 2 * h + 39 * 60, 2 * h},
        {"XXX5YYY,M3.2.0/0:0:7200,M11.1.0/-1:99", 2 * h, -(2 * h + 39 * 60)},
        {"XXX5YYY,M3.2.0/+167:59:59,M11.1.0/-167:59:59", 168 * h - 1, -(168 * h - 1)},
        {"XXX5YYY,M3.2.0/0:10079:59,M11.1.0/0", 168 * h - 1, 0},
        {"XXX5YYY,M3.2.0/007,M11.1.0/1:", 7 * h, h},
    };
    for (const auto& row : rows) {
        posix_rule rule;
        ASSERT_EQ(parse(row.text, rule), rule_fault::none) << row.text;
        EXPECT_EQ(rule.start.time, row.start) << row.text;
        EXPECT_EQ(rule.end.time, row.end) << row.text;
    }
}

std::int64_t utc(long long year, int month, int day, int hour, int minute = 0, int second = 0) {
    return quorvel::hardening::days_from_civil({year, month, day}) * 86400 +
           std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

struct moment {
    const char* rule;
    std::int64_t instant;
    bool daylight;
    const char* why;
};

void expect_moments(const moment* begin, const moment* end) {
    for (const moment* m = begin; m != end; ++m) {
        posix_rule rule;
        ASSERT_EQ(parse(m->rule, rule), rule_fault::none) << m->rule;
        const auto type = rule_type_at(rule, m->instant);
        EXPECT_EQ(type.is_daylight, m->daylight) << m->rule << ": " << m->why;
        EXPECT_EQ(type.offset, m->daylight ? rule.daylight_offset : rule.standard_offset)
            << m->rule << ": " << m->why;
    }
}

TEST(posix_tz, each_kind_of_day) {
    const moment rows[] = {
        // Mm.w.d at 02:00 local standard time, and back at 02:00 daylight.
        {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 3, 8, 6, 59, 59), false, "second Sunday, before"},
        {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 3, 8, 7), true, "second Sunday, 02:00 EST"},
        {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 11, 1, 5, 59, 59), true, "first Sunday, before"},
        {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 11, 1, 6), false, "first Sunday, 02:00 EDT"},
        // Week 5 is the last: February 2026 has four Sundays, 2032 five.
        {"XXX0YYY,M2.5.0,M10.5.6", utc(2026, 2, 22, 1, 59, 59), false, "before the 4th Sunday"},
        {"XXX0YYY,M2.5.0,M10.5.6", utc(2026, 2, 22, 2), true, "the 4th is the last"},
        {"XXX0YYY,M2.5.0,M10.5.6", utc(2032, 2, 22, 2), false, "not the last in 2032"},
        {"XXX0YYY,M2.5.0,M10.5.6", utc(2032, 2, 29, 2), true, "the 5th in 2032"},
        {"XXX0YYY,M2.5.0,M10.5.6", utc(2026, 10, 31, 0, 59, 59), true, "last Saturday, before"},
        {"XXX0YYY,M2.5.0,M10.5.6", utc(2026, 10, 31, 1), false, "last Saturday 02:00"},
        // Jn never counts February 29: J60 is March 1 in every year.
        {"XXX0YYY,J60,J300", utc(2028, 2, 29, 12), false, "J60 is not Feb 29"},
        {"XXX0YYY,J60,J300", utc(2028, 3, 1, 1, 59, 59), false, "J60 in a leap year, before"},
        {"XXX0YYY,J60,J300", utc(2028, 3, 1, 2), true, "J60 in a leap year"},
        {"XXX0YYY,J60,J300", utc(2026, 3, 1, 2), true, "J60 in a common year"},
        {"XXX0YYY,J60,J300", utc(2100, 3, 1, 2), true, "J60 in a century, not leap"},
        {"XXX0YYY,J60,J300", utc(2000, 3, 1, 1, 59, 59), false, "J60 in 2000, leap, before"},
        {"XXX0YYY,J60,J300", utc(2000, 3, 1, 2), true, "J60 in 2000, leap"},
        // The day rules reach every month: June's last week ends at July 1.
        {"XXX0YYY,M6.5.0,M7.1.0", utc(2026, 6, 28, 2), true, "the last Sunday of June"},
        {"XXX0YYY,M6.5.0,M7.1.0", utc(2026, 7, 5, 0, 59, 59), true, "before the first of July"},
        {"XXX0YYY,M6.5.0,M7.1.0", utc(2026, 7, 5, 1), false, "the first Sunday of July"},
        // November 2027 has four Sundays, December 2027 too; in 2022 the
        // fifth Sunday after December 4 would be January 1.
        {"XXX0YYY,M11.5.0,M12.5.0", utc(2027, 11, 28, 1, 59, 59), false,
         "last of November, before"},
        {"XXX0YYY,M11.5.0,M12.5.0", utc(2027, 11, 28, 2), true, "the 4th is the last"},
        {"XXX0YYY,M11.5.0,M12.5.0", utc(2027, 12, 26, 0, 59, 59), true, "last of December, before"},
        {"XXX0YYY,M11.5.0,M12.5.0", utc(2027, 12, 26, 1), false, "the 4th is the last"},
        {"XXX0YYY,M11.5.0,M12.5.0", utc(2022, 12, 25, 0, 59, 59), true, "not January 1"},
        {"XXX0YYY,M11.5.0,M12.5.0", utc(2022, 12, 25, 1), false, "but December 25"},
        // n counts it: day 59 is February 29 in a leap year, March 1 else.
        {"XXX0YYY,59,300", utc(2028, 2, 29, 2), true, "59 in a leap year"},
        {"XXX0YYY,59,300", utc(2026, 2, 28, 23), false, "59 in a common year, before"},
        {"XXX0YYY,59,300", utc(2026, 3, 1, 2), true, "59 in a common year"},
        // Times far from the day: /-167 is a week less an hour before it.
        {"XXX0YYY,M3.2.0/-167,M11.1.0/167", utc(2026, 3, 1, 0, 59, 59), false, "/-167, before"},
        {"XXX0YYY,M3.2.0/-167,M11.1.0/167", utc(2026, 3, 1, 1), true, "/-167"},
        {"XXX0YYY,M3.2.0/-167,M11.1.0/167", utc(2026, 11, 7, 21, 59, 59), true, "/167, before"},
        {"XXX0YYY,M3.2.0/-167,M11.1.0/167", utc(2026, 11, 7, 22), false, "/167"},
    };
    expect_moments(std::begin(rows), std::end(rows));
}

// The last week of every month, in a common and a leap year: daylight
// saving starts on the month's last Sunday, found from the first of the
// next month by the reference calendar, and holds to the year's end.
TEST(posix_tz, the_last_week_of_every_month) {
    using quorvel::hardening::days_from_civil;
    for (const long long year : {2026LL, 2028LL}) {
        for (int month = 1; month <= 12; ++month) {
            const long long last_day =
                days_from_civil({month == 12 ? year + 1 : year, month % 12 + 1, 1}) - 1;
            const long long sunday = last_day - quorvel::hardening::weekday_from_days(last_day);
            const std::string rule = "XXX0YYY,M" + std::to_string(month) + ".5.0,J365/25";
            const std::int64_t change = sunday * 86400 + std::int64_t{2} * h;
            const moment rows[] = {
                {rule.c_str(), change - 1, false, "before the last Sunday's 02:00"},
                {rule.c_str(), change, true, "the last Sunday's 02:00"},
            };
            SCOPED_TRACE(std::to_string(year));
            expect_moments(std::begin(rows), std::end(rows));
        }
    }
}

TEST(posix_tz, daylight_saving_over_the_year_end) {
    const moment rows[] = {
        // Southern hemisphere: in force from October to April.
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 1, 1, 0), true, "January"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 4, 4, 15, 59, 59), true, "April, before"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 4, 4, 16), false, "April 5, 03:00 AEDT"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 10, 3, 16), true, "October 4, 02:00 AEST"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 12, 31, 23), true, "new year's eve"},
        // Negative daylight saving: winter is the "daylight" time.
        {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2026, 1, 15, 12), true, "Irish winter"},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2026, 7, 15, 12), false, "Irish summer"},
        // Permanent daylight saving: from January 1 00:00 to December 31
        // 24:00 plus the hour, so in force all year, the hours between the
        // UTC and the local new year included (glibc uses the UTC year's
        // rules there and shows standard time).
        {"EST5EDT,0/0,J365/25", utc(2026, 1, 1, 0), true, "UTC new year"},
        {"EST5EDT,0/0,J365/25", utc(2026, 1, 1, 4, 59, 59), true, "before the local new year"},
        {"EST5EDT,0/0,J365/25", utc(2026, 1, 1, 5), true, "local new year"},
        {"EST5EDT,0/0,J365/25", utc(2026, 7, 1, 0), true, "midsummer"},
        {"EST5EDT,0/0,J365/25", utc(2028, 12, 31, 23), true, "new year's eve of a leap year"},
        {"<+03>-3<+04>,0/0,J365/25", utc(2026, 12, 31, 21, 30), true, "east of UTC"},
        // Daylight saving to the last hour of the year, local time.
        {"XXX3YYY,J1/0,J365/23", utc(2026, 1, 1, 0, 30), true, "the UTC new year, local Dec 31"},
        {"XXX3YYY,J1/0,J365/23", utc(2027, 1, 1, 0, 59, 59), true, "just before the end"},
        {"XXX3YYY,J1/0,J365/23", utc(2027, 1, 1, 1), false, "23:00 local, the end"},
        {"XXX3YYY,J1/0,J365/23", utc(2027, 1, 1, 3), true, "the local new year"},
        // Days counted from 0 meet at the year end of a common year: day 365
        // is the next January 1, so the start of one year's daylight saving
        // follows the end of the next year's by an hour (glibc, taking one
        // year's rules at a time, shows standard time all year).
        {"XXX3YYY,365,0", utc(2026, 1, 1, 4, 30), false, "between the end and the start"},
        {"XXX3YYY,365,0", utc(2026, 1, 1, 5), true, "day 365 of 2025, 02:00 local"},
        {"XXX3YYY,365,0", utc(2026, 7, 1, 0), true, "midsummer"},
    };
    expect_moments(std::begin(rows), std::end(rows));
}

TEST(posix_tz, the_latest_change_wins_however_far_back) {
    const moment rows[] = {
        // Both changes of 2000 fall in January 2001 (J365 plus 100 and 167
        // hours), the end first: on January 2, 2001 the last change is the
        // start of January 7, 2000, two rule years back.
        {"XXX5YYY,J365/167,J365/100", utc(2001, 1, 2, 12), true, "a change two years back"},
        {"XXX5YYY,J365/167,J365/100", utc(2001, 1, 4, 7, 59, 59), true, "before the end"},
        {"XXX5YYY,J365/167,J365/100", utc(2001, 1, 4, 8), false, "the end, 04:00 local"},
        {"XXX5YYY,J365/167,J365/100", utc(2001, 1, 7, 3, 59, 59), false, "before the start"},
        {"XXX5YYY,J365/167,J365/100", utc(2001, 1, 7, 4), true, "the start, Jan 6 23:00"},
        {"XXX5YYY,J365/167,J365/100", utc(2001, 7, 1, 0), true, "midsummer"},
        // The same before 1970, where the local year is found by rounding
        // down, not towards zero: December 31 is still the old year.
        {"XXX5YYY,J365/167,J365/100", utc(1960, 12, 31, 12), true, "the last day of 1960"},
        {"XXX5YYY,J365/167,J365/100", utc(1961, 1, 1, 4, 59, 59), true, "its last second"},
        {"XXX5YYY,J365/167,J365/100", utc(1961, 1, 4, 8), false, "1961's end"},
        {"XXX5YYY,J365/167,J365/100", utc(1901, 1, 4, 7, 59, 59), true, "1901"},
        {"XXX5YYY,J365/167,J365/100", utc(-1, 1, 4, 8), false, "before year 0"},
        // Changes an hour apart at the year's turn, before the epoch.
        {"XXX3YYY,365,0", utc(1960, 1, 1, 4, 30), false, "1960, between the changes"},
        {"XXX3YYY,365,0", utc(1960, 1, 1, 5), true, "1960, the start"},
    };
    expect_moments(std::begin(rows), std::end(rows));
}

TEST(posix_tz, daylight_saving_of_a_year_or_more_is_in_force_all_year) {
    // From January 1 00:00 to past the next one: glibc, the reference code
    // and other readers show daylight time all year. J365/24 is short of the
    // year by an hour, so it still ends.
    const char* const perpetual[] = {"XST5XDT,0/0,J365/25", "XST5XDT,0/0,J365/26",
                                     "XST5XDT,0/0,J365/48", "EST5EDT,0,365/75",
                                     "XXX3YYY,M1.1.0/-48,M12.5.0/167"};
    for (const char* text : perpetual) {
        std::vector<moment> rows;
        for (const long long year : {1901LL, 1969LL, 1970LL, 2000LL, 2026LL, 2028LL, 2400LL})
            for (const std::int64_t at :
                 {utc(year, 1, 1, 0), utc(year, 1, 1, 5), utc(year, 1, 2, 5), utc(year, 4, 10, 6),
                  utc(year, 7, 1, 0), utc(year, 12, 31, 23, 59, 59)})
                rows.push_back({text, at, true, "all year"});
        expect_moments(rows.data(), rows.data() + rows.size());
    }
    const moment ends[] = {
        // Starting and ending at one instant is no daylight saving at all.
        {"XXX3YYY,M3.2.0/2,M3.2.0/3", utc(2026, 3, 8, 5), false, "the instant of both"},
        {"XXX3YYY,M3.2.0/2,M3.2.0/3", utc(2026, 7, 1, 12), false, "summer"},
        {"XXX3YYY,M3.2.0/2,M3.2.0/3", utc(2026, 1, 1, 12), false, "winter"},
        {"XST5XDT,0/0,J365/24", utc(2026, 1, 1, 3, 59, 59), true, "before the hour's end"},
        {"XST5XDT,0/0,J365/24", utc(2026, 1, 1, 4), false, "the year's last hour"},
        {"XST5XDT,0/0,J365/24", utc(2026, 1, 1, 5), true, "the new year"},
    };
    expect_moments(std::begin(ends), std::end(ends));
}

TEST(posix_tz, times_of_day_at_face_value_move_the_change) {
    const moment rows[] = {
        {"XXX5YYY,M3.2.0/1:99,M11.1.0", utc(2001, 3, 11, 7, 38, 59), false, "02:38:59"},
        {"XXX5YYY,M3.2.0/1:99,M11.1.0", utc(2001, 3, 11, 7, 39), true, "02:39"},
        {"XXX5YYY,M3.2.0/0:0:3601,M11.1.0", utc(2001, 3, 11, 6, 0, 1), true, "01:00:01"},
    };
    expect_moments(std::begin(rows), std::end(rows));
}

TEST(posix_tz, the_widest_instants_convert) {
    // The year is found by whole days rounded down, even a billion years
    // away.
    const char* const sydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";
    posix_rule rule;
    ASSERT_EQ(parse(sydney, rule), rule_fault::none);
    const std::int64_t widest = std::int64_t{1} << 55;
    for (const std::int64_t at : {widest, -widest, widest - std::int64_t{86400} * 180,
                                  -widest + std::int64_t{86400} * 180}) {
        const auto type = rule_type_at(rule, at);
        EXPECT_EQ(type.offset, type.is_daylight ? 11 * h : 10 * h) << at;
    }
    // And the seasons stay where they are: southern summer in January.
    const moment rows[] = {
        {sydney, utc(1000000000, 1, 15, 0), true, "January, a billion years on"},
        {sydney, utc(1000000000, 7, 15, 0), false, "July, a billion years on"},
        {sydney, utc(-1000000000, 1, 15, 0), true, "January, a billion years back"},
        {sydney, utc(-1000000000, 7, 15, 0), false, "July, a billion years back"},
    };
    expect_moments(std::begin(rows), std::end(rows));
}

TEST(posix_tz, daylight_name_without_rules_takes_the_us_rules) {
    // M3.2.0,M11.1.0 at 02:00, whatever the offset (glibc moves its
    // posixrules file's changes instead).
    const moment rows[] = {
        {"XXX3YYY", utc(2026, 3, 8, 4, 59, 59), false, "before the second Sunday of March"},
        {"XXX3YYY", utc(2026, 3, 8, 5), true, "02:00 local"},
        {"XXX3YYY", utc(2026, 11, 1, 3, 59, 59), true, "before the first Sunday of November"},
        {"XXX3YYY", utc(2026, 11, 1, 4), false, "02:00 local daylight time"},
        {"CET-1CEST", utc(2026, 3, 8, 1), true, "east of UTC too"},
    };
    expect_moments(std::begin(rows), std::end(rows));
}

} // namespace
