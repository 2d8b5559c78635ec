#include "bounds.hpp"
#include "run_check.hpp"
#include "snapshot.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

using testing::run;
using testing::snapshot_on;

constexpr check_result in = check_result::between;
constexpr check_result out = check_result::not_between;

struct dated_case {
    const char* arguments;
    int year, month, day, hour, minute;
    check_result expected;
};

// December 2026: Monday the 7th, Friday the 11th, Sunday the 13th.
const dated_case dated_cases[] = {
    // A working week, both bounds qualified: Monday 08:00 to Friday 16:59.
    {"DOW:1 08:00 DOW:5 17:00", 2026, 12, 7, 7, 59, out},
    {"DOW:1 08:00 DOW:5 17:00", 2026, 12, 7, 8, 0, in},
    {"DOW:1 08:00 DOW:5 17:00", 2026, 12, 9, 3, 0, in},
    {"DOW:1 08:00 DOW:5 17:00", 2026, 12, 11, 16, 59, in},
    {"DOW:1 08:00 DOW:5 17:00", 2026, 12, 11, 17, 0, out},
    {"DOW:1 08:00 DOW:5 17:00", 2026, 12, 13, 12, 0, out},
    // The weekend wraps the week.
    {"DOW:5 18:00 DOW:1 06:00", 2026, 12, 11, 17, 59, out},
    {"DOW:5 18:00 DOW:1 06:00", 2026, 12, 11, 18, 0, in},
    {"DOW:5 18:00 DOW:1 06:00", 2026, 12, 13, 23, 59, in},
    {"DOW:5 18:00 DOW:1 06:00", 2026, 12, 14, 5, 59, in},
    {"DOW:5 18:00 DOW:1 06:00", 2026, 12, 14, 6, 0, out},
    {"DOW:5 18:00 DOW:1 06:00", 2026, 12, 9, 12, 0, out},
    // Same day: an ordinary day window; reversed, the rest of the week.
    {"DOW:3 08:00 DOW:3 17:00", 2026, 12, 9, 8, 0, in},
    {"DOW:3 08:00 DOW:3 17:00", 2026, 12, 10, 8, 0, out},
    {"DOW:1 17:00 DOW:1 08:00", 2026, 12, 7, 12, 0, out},
    {"DOW:1 17:00 DOW:1 08:00", 2026, 12, 8, 12, 0, in},
    // Equal positions are an empty window.
    {"DOW:3 08:00 DOW:3 08:00", 2026, 12, 9, 8, 0, out},
    {"D:10 08:00 D:10 08:00", 2026, 12, 10, 8, 0, out},
    // Days of the month, and a window across the month's end.
    {"D:10 09:00 D:20 17:00", 2026, 12, 10, 8, 59, out},
    {"D:10 09:00 D:20 17:00", 2026, 12, 10, 9, 0, in},
    {"D:10 09:00 D:20 17:00", 2026, 12, 20, 16, 59, in},
    {"D:10 09:00 D:20 17:00", 2026, 12, 20, 17, 0, out},
    {"D:25 00:00 D:5 00:00", 2026, 12, 24, 23, 59, out},
    {"D:25 00:00 D:5 00:00", 2026, 12, 25, 0, 0, in},
    {"D:25 00:00 D:5 00:00", 2027, 1, 4, 23, 59, in},
    {"D:25 00:00 D:5 00:00", 2027, 1, 5, 0, 0, out},
    {"D:25 00:00 D:5 00:00", 2026, 12, 15, 12, 0, out},
    // Month and day, and a window across the new year.
    {"MD:12/24 00:00 MD:1/2 00:00", 2026, 12, 23, 23, 59, out},
    {"MD:12/24 00:00 MD:1/2 00:00", 2026, 12, 24, 0, 0, in},
    {"MD:12/24 00:00 MD:1/2 00:00", 2027, 1, 1, 12, 0, in},
    {"MD:12/24 00:00 MD:1/2 00:00", 2027, 1, 2, 0, 0, out},
    {"MD:12/24 00:00 MD:1/2 00:00", 2026, 7, 1, 12, 0, out},
    // A leap day exists only in leap years.
    {"MD:2/29 08:00 MD:2/29 17:00", 2028, 2, 29, 12, 0, in},
    {"MD:2/29 08:00 MD:2/29 17:00", 2027, 2, 28, 12, 0, out},
    {"MD:2/29 08:00 MD:2/29 17:00", 2027, 3, 1, 12, 0, out},

    // Only the start qualified: that day, from the start to the end time.
    {"DOW:1 08:00 17:00", 2026, 12, 7, 12, 0, in},
    {"DOW:1 08:00 17:00", 2026, 12, 7, 17, 0, out},
    {"DOW:1 08:00 17:00", 2026, 12, 8, 12, 0, out},
    {"D:1 08:00 17:00", 2026, 12, 1, 8, 0, in},
    {"D:1 08:00 17:00", 2026, 12, 2, 8, 0, out},
    {"MD:12/11 08:00 17:00", 2026, 12, 11, 8, 0, in},
    {"MD:12/11 08:00 17:00", 2026, 11, 11, 8, 0, out},
    // An earlier end time closes on the next calendar day.
    {"DOW:5 22:00 06:00", 2026, 12, 11, 21, 59, out},
    {"DOW:5 22:00 06:00", 2026, 12, 11, 22, 0, in},
    {"DOW:5 22:00 06:00", 2026, 12, 12, 0, 0, in},
    {"DOW:5 22:00 06:00", 2026, 12, 12, 5, 59, in},
    {"DOW:5 22:00 06:00", 2026, 12, 12, 6, 0, out},
    {"DOW:5 22:00 06:00", 2026, 12, 11, 3, 0, out}, // Thursday's night
    {"DOW:5 22:00 06:00", 2026, 12, 12, 22, 0, out},
    // Saturday night runs into Sunday, day 0 of the next week.
    {"DOW:6 22:00 06:00", 2026, 12, 13, 1, 0, in},
    {"DOW:0 22:00 06:00", 2026, 12, 14, 1, 0, in},
    {"DOW:0 22:00 06:00", 2026, 12, 13, 1, 0, out},
    // The day after the 31st is found through the month's real length.
    {"D:31 23:00 01:00", 2026, 12, 31, 23, 30, in},
    {"D:31 23:00 01:00", 2027, 1, 1, 0, 30, in},
    {"D:31 23:00 01:00", 2027, 1, 1, 1, 0, out},
    {"D:31 23:00 01:00", 2026, 10, 31, 23, 30, in},
    {"D:31 23:00 01:00", 2026, 11, 1, 0, 30, in},
    {"D:31 23:00 01:00", 2026, 11, 30, 23, 30, out},
    {"D:31 23:00 01:00", 2026, 12, 1, 0, 30, out}, // November has no 31st
    {"D:30 23:00 01:00", 2026, 12, 1, 0, 30, in},
    // Leap years decide which day precedes 1 March, centuries included.
    {"MD:2/28 22:00 02:00", 2027, 3, 1, 1, 0, in},
    {"MD:2/28 22:00 02:00", 2028, 3, 1, 1, 0, out},
    {"MD:2/28 22:00 02:00", 2028, 2, 29, 1, 0, in},
    {"MD:2/29 22:00 02:00", 2028, 3, 1, 1, 0, in},
    {"MD:2/28 22:00 02:00", 2100, 3, 1, 1, 0, in},
    {"MD:2/28 22:00 02:00", 2000, 3, 1, 1, 0, out},
    {"MD:12/31 22:00 02:00", 2027, 1, 1, 1, 0, in},
    // On the 2nd and later, the day before is in the same month.
    {"D:1 23:00 01:00", 2027, 6, 2, 0, 30, in},
    {"D:1 23:00 01:00", 2027, 6, 2, 1, 0, out},
    {"MD:6/1 23:00 01:00", 2027, 6, 2, 0, 30, in},
    {"D:31 23:00 01:00", 2027, 6, 2, 0, 30, out},
    {"D:2 23:00 01:00", 2027, 6, 3, 0, 30, in},
    {"D:1 23:00 01:00", 2027, 6, 3, 0, 30, out},
    {"D:30 23:00 01:00", 2027, 5, 31, 0, 30, in},
    {"MD:2/28 23:00 01:00", 2028, 2, 29, 0, 30, in},
    // A day that never comes never matches; nothing is clamped.
    {"MD:2/31 00:00 23:59", 2027, 2, 28, 12, 0, out},
    {"MD:2/31 00:00 23:59", 2027, 3, 3, 12, 0, out},
    {"D:31 08:00 17:00", 2026, 11, 30, 12, 0, out},
    // Equal times are empty here too.
    {"DOW:5 12:00 12:00", 2026, 12, 11, 12, 0, out},

    // Without qualifiers the date plays no part.
    {"08:00 17:00", 2026, 12, 13, 12, 0, in},
    {"08:00 17:00", 2028, 2, 29, 12, 0, in},
};

TEST(qualified_window, follows_the_week_month_and_year) {
    for (const auto& c : dated_cases) {
        const std::tm now = snapshot_on(c.year, c.month, c.day, c.hour, c.minute);
        EXPECT_EQ(run(now, c.arguments).status, c.expected)
            << c.arguments << " at " << c.year << '-' << c.month << '-' << c.day << ' ' << c.hour
            << ':' << c.minute;
    }
}

TEST(qualified_window, reports_hours_and_minutes_only) {
    const std::tm monday = snapshot_on(2026, 12, 7, 9, 5);
    const auto result = run(monday, "dow:1 8:00 DOW:5 17:0");
    EXPECT_EQ(result.status, in);
    EXPECT_EQ(result.text, "Now(09:05) is between Start-Time(08:00) and End-Time(17:00).\n");
}

// The first of each month, and the length of the month before it, in a
// common year (2027), a leap year (2028) and the century years, 2100 common
// and 2000 leap. A night that begins on the month's last day ends on the
// 1st, so the day before the 1st must be found through that length.
struct month_start {
    int year, month, previous_month, previous_length;
};

const month_start month_starts[] = {
    {2027, 1, 12, 31}, {2027, 2, 1, 31},  {2027, 3, 2, 28},   {2027, 4, 3, 31},
    {2027, 5, 4, 30},  {2027, 6, 5, 31},  {2027, 7, 6, 30},   {2027, 8, 7, 31},
    {2027, 9, 8, 31},  {2027, 10, 9, 30}, {2027, 11, 10, 31}, {2027, 12, 11, 30},
    {2028, 1, 12, 31}, {2028, 2, 1, 31},  {2028, 3, 2, 29},   {2028, 4, 3, 31},
    {2028, 5, 4, 30},  {2028, 6, 5, 31},  {2028, 7, 6, 30},   {2028, 8, 7, 31},
    {2028, 9, 8, 31},  {2028, 10, 9, 30}, {2028, 11, 10, 31}, {2028, 12, 11, 30},
    {2100, 3, 2, 28},  {2000, 3, 2, 29},
};

std::string night_from(const std::string& qualifier) {
    return qualifier + " 23:00 01:00";
}

TEST(qualified_window, the_night_of_a_months_last_day_ends_on_the_first) {
    for (const auto& c : month_starts) {
        const std::tm first = snapshot_on(c.year, c.month, 1, 0, 30);
        const std::string last = "D:" + std::to_string(c.previous_length);
        const std::string dated =
            "MD:" + std::to_string(c.previous_month) + '/' + std::to_string(c.previous_length);
        const std::string day_before_last = "D:" + std::to_string(c.previous_length - 1);
        const std::string where = " on " + std::to_string(c.year) + '-' + std::to_string(c.month);
        EXPECT_EQ(run(first, night_from(last)).status, in) << last << where;
        EXPECT_EQ(run(first, night_from(dated)).status, in) << dated << where;
        EXPECT_EQ(run(first, night_from(day_before_last)).status, out) << day_before_last << where;
        // A 31st that the month before does not have never reaches the 1st.
        if (c.previous_length < 31) {
            EXPECT_EQ(run(first, night_from("D:31")).status, out) << "D:31" << where;
        }
        // Nor does the night of the 1st itself, which ends on the 2nd.
        EXPECT_EQ(run(first, night_from("D:1")).status, out) << "D:1" << where;
    }
}

struct command_case {
    const char* arguments;
    check_result status;
};

// How the command line is walked once qualifiers are in play.
const command_case command_cases[] = {
    // Arguments after the end time are ignored.
    {"DOW:1 08:00 DOW:5 17:00 extra", in},
    {"DOW:1 08:00 17:00 25:99", in},
    // The end bound is missing.
    {"DOW:1 08:00", check_result::failed},
    {"DOW:1 08:00 DOW:5", check_result::failed},
    // Pairing: the end's kind must be the start's, and needs a start.
    {"DOW:1 08:00 D:5 17:00", check_result::failed},
    {"MD:1/1 08:00 DOW:5 17:00", check_result::failed},
    {"08:00 DOW:5 17:00", check_result::failed},
    // One qualifier per bound: a second is read as a time, and fails.
    {"DOW:1 DOW:2 08:00 17:00", check_result::failed},
};

TEST(qualified_window, walks_the_command_line) {
    const std::tm monday_noon = snapshot_on(2026, 12, 7, 12, 0);
    for (const auto& c : command_cases)
        EXPECT_EQ(run(monday_noon, c.arguments).status, c.status) << c.arguments;
}

struct failed_qualifier_case {
    const char* arguments;
    const char* qualifier; // the one that fails
    const char* skipped;   // the same command line without it
};

// A qualifier that fails fails the run. It is not passed over: without it,
// each line is a window that holds at noon on Monday. Nor could reading it
// again as a time change the outcome: every qualifier starts with a letter,
// which no time does, so each is refused as a time too.
const failed_qualifier_case failed_qualifier_cases[] = {
    {"DOW:7 08:00 17:00", "DOW:7", "08:00 17:00"},
    {"D:0 08:00 17:00", "D:0", "08:00 17:00"},
    {"MD:13/1 08:00 17:00", "MD:13/1", "08:00 17:00"},
    {"DOW:1 08:00 DOW:9 17:00", "DOW:9", "DOW:1 08:00 17:00"},
    {"D:7 08:00 D:32 17:00", "D:32", "D:7 08:00 17:00"},
};

TEST(qualified_window, a_failed_qualifier_fails_the_run) {
    const std::tm monday_noon = snapshot_on(2026, 12, 7, 12, 0);
    for (const auto& c : failed_qualifier_cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run(monday_noon, c.arguments).status, check_result::failed);
        EXPECT_EQ(run(monday_noon, c.skipped).status, in);
        std::tm bound{};
        EXPECT_FALSE(parse_time_of_day(c.qualifier, bound));
    }
}

} // namespace
} // namespace quorvel
