#include "posix_tz.hpp"

#include "ascii.hpp"
#include "civil_time.hpp"

namespace quorvel::tz {

namespace {

using ascii::is_digit;
using ascii::is_letter;

constexpr int32_t hour = 3600;
// The farthest a change may lie from midnight of its day: 167:59:59.
constexpr int32_t most_change_time = 168 * hour - 1;

// The unread part of the text. Past its end it shows '\0', which no part of
// a rule string takes, so a footer need not end in one.
class cursor {
  public:
    cursor(const char* at, const char* end) : at_(at), end_(end) {}

    char peek() const { return at_ < end_ ? *at_ : '\0'; }
    bool at_end() const { return at_ == end_; }
    bool rest_is(char c) const { return end_ - at_ == 1 && *at_ == c; }
    void next() { ++at_; }
    bool skip(char c) {
        if (at_ == end_ || *at_ != c)
            return false;
        ++at_;
        return true;
    }

  private:
    const char* at_;
    const char* end_;
};

// Digits as a number that stops growing past `most`, so that no string of
// digits overflows; false without a digit. No sign, no white space.
bool read_capped_digits(cursor& at, int most, int& value) {
    if (!is_digit(at.peek()))
        return false;
    value = 0;
    for (; is_digit(at.peek()); at.next())
        if (value <= most)
            value = value * 10 + (at.peek() - '0');
    if (value > most)
        value = most + 1;
    return true;
}

// A name of three or more letters, or <...> holding three or more letters,
// digits, '+' or '-'. Only its place matters here, never its text.
bool skip_name(cursor& at) {
    int length = 0;
    if (!at.skip('<')) {
        for (; is_letter(at.peek()); at.next())
            ++length;
        return length >= 3;
    }
    for (char c = at.peek(); is_letter(c) || is_digit(c) || c == '+' || c == '-'; c = at.peek()) {
        at.next();
        ++length;
    }
    return at.skip('>') && length >= 3;
}

struct clock_parts {
    int sign = 1;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// [+|-]hh[:[mm][:[ss]]]; each number stops growing past `most`.
bool read_clock(cursor& at, int most, clock_parts& parts) {
    if (at.skip('-'))
        parts.sign = -1;
    else
        static_cast<void>(at.skip('+'));
    if (!read_capped_digits(at, most, parts.hours))
        return false;
    if (at.skip(':')) {
        static_cast<void>(read_capped_digits(at, most, parts.minutes));
        if (at.skip(':'))
            static_cast<void>(read_capped_digits(at, most, parts.seconds));
    }
    return true;
}

int capped(int value, int most) {
    return value > most ? most : value;
}

// A UTC offset as TZ writes it: hours west of Greenwich, each part capped
// as the system's C library caps it (hours at 24, the rest at 59).
bool read_offset(cursor& at, int32_t& east) {
    const char c = at.peek();
    clock_parts parts;
    if (!(is_digit(c) || c == '+' || c == '-') || !read_clock(at, 99, parts))
        return false;
    east = -parts.sign * (capped(parts.hours, 24) * hour + capped(parts.minutes, 59) * 60 +
                          capped(parts.seconds, 59));
    return true;
}

// The time of a change, at face value as the system's C library reads it
// (1:99 is 02:39), but never beyond 167:59:59 either way.
bool read_change_time(cursor& at, int32_t& seconds) {
    clock_parts parts;
    if (!read_clock(at, most_change_time, parts))
        return false;
    const int64_t total = int64_t{parts.hours} * hour + int64_t{parts.minutes} * 60 + parts.seconds;
    if (parts.hours > 167 || total > most_change_time)
        return false;
    seconds = static_cast<int32_t>(parts.sign * total);
    return true;
}

bool read_digits_in_range(cursor& at, int low, int high, int& value) {
    return read_capped_digits(at, high, value) && value >= low && value <= high;
}

bool read_day(cursor& at, rule_day& day) {
    if (at.skip('J')) {
        day.kind = rule_day::form::julian;
        return read_digits_in_range(at, 1, 365, day.day);
    }
    if (!at.skip('M')) {
        day.kind = rule_day::form::zero_based;
        return read_digits_in_range(at, 0, 365, day.day);
    }
    day.kind = rule_day::form::month_week_day;
    return read_digits_in_range(at, 1, 12, day.month) && at.skip('.') &&
           read_digits_in_range(at, 1, 5, day.week) && at.skip('.') &&
           read_digits_in_range(at, 0, 6, day.day);
}

// date[/time] for the start or the end.
rule_fault read_rule_day(cursor& at, rule_day& day, rule_fault bad_day, rule_fault bad_time) {
    if (!read_day(at, day))
        return bad_day;
    day.time = default_change_time;
    if (at.skip('/') && !read_change_time(at, day.time))
        return bad_time;
    return rule_fault::none;
}

// The rule a daylight-saving name without one gets: the United States' since
// 2007, which is also POSIX's own example.
void set_default_rules(posix_rule& rule) {
    rule.start = {rule_day::form::month_week_day, 0, 2, 3, default_change_time};
    rule.end = {rule_day::form::month_week_day, 0, 1, 11, default_change_time};
}

rule_fault read_daylight_part(cursor& at, posix_rule& rule) {
    if (!skip_name(at))
        return rule_fault::daylight_name;
    rule.daylight_offset = rule.standard_offset + hour;
    if (at.peek() != ',' && !at.at_end() && !read_offset(at, rule.daylight_offset))
        return rule_fault::daylight_offset;
    // A lone comma brings the default rules, as no rules do: the system's
    // C library reads it so too.
    if (at.at_end() || at.rest_is(',')) {
        set_default_rules(rule);
        return rule_fault::none;
    }
    if (!at.skip(','))
        return rule_fault::no_rules;
    const rule_fault start =
        read_rule_day(at, rule.start, rule_fault::start_day, rule_fault::start_time);
    if (start != rule_fault::none)
        return start;
    if (!at.skip(','))
        return rule_fault::end_day;
    // Whatever follows a complete end rule is ignored. The system's C
    // library does so after an end rule with a time; after one without, it
    // ends daylight saving at 00:00 instead of 02:00.
    return read_rule_day(at, rule.end, rule_fault::end_day, rule_fault::end_time);
}

// Days from the epoch to the rule's day in `year`. Each year of a rule
// string is found anew on every run, so it takes one calendar conversion.
int64_t day_in_year(const rule_day& day, int64_t year) {
    if (day.kind != rule_day::form::month_week_day) {
        const int64_t january_first = civil::days_from_civil({year, 1, 1});
        if (day.kind == rule_day::form::zero_based)
            return january_first + day.day;
        return january_first + day.day - 1 + (day.day >= 60 && civil::is_leap_year(year) ? 1 : 0);
    }
    const int64_t first = civil::days_from_civil({year, day.month, 1});
    const int64_t next_month = first + civil::days_in_month(year, day.month);
    int64_t result =
        first + (day.day - civil::weekday_of_day(first) + 7) % 7 + int64_t{day.week - 1} * 7;
    while (result >= next_month)
        result -= 7;
    return result;
}

// The instant (UTC) at which a change happens in `year`: its local time of
// day counts in the offset in force just before it.
int64_t change_at(const rule_day& day, int64_t year, int32_t offset_before) {
    return day_in_year(day, year) * 86400 + day.time - offset_before;
}

} // namespace

rule_fault parse_posix_rule(const char* text, size_t length, posix_rule& rule) {
    cursor at(text, text + length);
    if (!skip_name(at))
        return rule_fault::standard_name;
    if (!read_offset(at, rule.standard_offset))
        return rule_fault::standard_offset;
    rule.has_daylight = !at.at_end();
    return rule.has_daylight ? read_daylight_part(at, rule) : rule_fault::none;
}

local_type rule_type_at(const posix_rule& rule, int64_t utc) {
    const local_type standard{rule.standard_offset, false};
    const local_type daylight{rule.daylight_offset, true};
    if (!rule.has_daylight)
        return standard;
    // Each year starts daylight saving and ends it; the latest change at or
    // before `utc` holds, and of a start and an end at one instant the end,
    // so that daylight saving of no length is none, as glibc reads it. A
    // year's daylight period covers `utc` whatever
    // change came last, so that daylight saving that runs into the next
    // year's (a year or more of it) is in force all along. A year's changes
    // lie within about a week of it (change times reach 167:59:59 either
    // way, and day 365 may be the next January 1), so two years back always
    // holds one at or before `utc`, and the year after may hold one too.
    const int64_t year = civil::year_of_day(civil::floor_div(utc + rule.standard_offset, 86400));
    bool found = false;
    bool in_daylight = false;
    int64_t latest = 0;
    for (int64_t y = year - 2; y <= year + 1; ++y) {
        const int64_t starts = change_at(rule.start, y, rule.standard_offset);
        const int64_t ends = change_at(rule.end, y, rule.daylight_offset);
        if (starts < ends && starts <= utc && utc < ends)
            return daylight;
        if (starts <= utc && (!found || starts > latest)) {
            latest = starts;
            in_daylight = found = true;
        }
        if (ends <= utc && (!found || ends >= latest)) {
            latest = ends;
            in_daylight = false;
            found = true;
        }
    }
    return in_daylight ? daylight : standard;
}

} // namespace quorvel::tz
