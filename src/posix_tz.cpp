#include "posix_tz.hpp"

#include "civil_time.hpp"

namespace quorvel::tz {

namespace {

constexpr int32_t hour = 3600;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Digits as a number that stops growing past `most`, so that no string of
// digits overflows; false without a digit.
bool read_number(const char*& at, int most, int& value) {
    if (!is_digit(*at))
        return false;
    value = 0;
    for (; is_digit(*at); ++at)
        if (value <= most)
            value = value * 10 + (*at - '0');
    if (value > most)
        value = most + 1;
    return true;
}

// A name of three or more letters, or <...> holding three or more letters,
// digits, '+' or '-'. Only its place matters here, never its text.
bool skip_name(const char*& at) {
    const char* begin = at;
    if (*at != '<') {
        while (is_letter(*at))
            ++at;
        return at - begin >= 3;
    }
    ++at;
    while (is_letter(*at) || is_digit(*at) || *at == '+' || *at == '-')
        ++at;
    if (*at != '>' || at - begin - 1 < 3)
        return false;
    ++at;
    return true;
}

// [+|-]hh[:[mm][:[ss]]] in seconds, minutes and seconds capped at 59 as the
// system's C library caps them; the hours beyond `most_hours` are capped too
// when `cap_hours`, and rejected otherwise.
bool read_clock(const char*& at, int most_hours, bool cap_hours, int32_t& seconds) {
    int sign = 1;
    if (*at == '+' || *at == '-')
        sign = *at++ == '-' ? -1 : 1;
    int hours = 0;
    if (!read_number(at, most_hours, hours))
        return false;
    if (hours > most_hours && !cap_hours)
        return false;
    int minutes = 0;
    int secs = 0;
    if (*at == ':') {
        ++at;
        static_cast<void>(read_number(at, 59, minutes));
        if (*at == ':') {
            ++at;
            static_cast<void>(read_number(at, 59, secs));
        }
    }
    hours = hours > most_hours ? most_hours : hours;
    minutes = minutes > 59 ? 59 : minutes;
    secs = secs > 59 ? 59 : secs;
    seconds = sign * (hours * hour + minutes * 60 + secs);
    return true;
}

// A UTC offset as TZ writes it: hours west of Greenwich, up to 24.
bool read_offset(const char*& at, int32_t& east) {
    if (!(is_digit(*at) || *at == '+' || *at == '-'))
        return false;
    int32_t west = 0;
    if (!read_clock(at, 24, true, west))
        return false;
    east = -west;
    return true;
}

bool read_in_range(const char*& at, int low, int high, int& value) {
    return read_number(at, high, value) && value >= low && value <= high;
}

bool read_day(const char*& at, rule_day& day) {
    if (*at == 'J') {
        ++at;
        day.kind = rule_day::form::julian;
        return read_in_range(at, 1, 365, day.day);
    }
    if (*at != 'M') {
        day.kind = rule_day::form::zero_based;
        return read_in_range(at, 0, 365, day.day);
    }
    ++at;
    day.kind = rule_day::form::month_week_day;
    return read_in_range(at, 1, 12, day.month) && *at++ == '.' &&
           read_in_range(at, 1, 5, day.week) && *at++ == '.' && read_in_range(at, 0, 6, day.day);
}

bool read_rule_day(const char*& at, rule_day& day) {
    if (!read_day(at, day))
        return false;
    day.time = 2 * hour;
    if (*at != '/')
        return true;
    ++at;
    return read_clock(at, 167, false, day.time);
}

// The rule a daylight-saving name without one gets: the United States' since
// 2007, which is also POSIX's own example.
void set_default_rules(posix_rule& rule) {
    rule.start = {rule_day::form::month_week_day, 0, 2, 3, 2 * hour};
    rule.end = {rule_day::form::month_week_day, 0, 1, 11, 2 * hour};
}

// Days from the epoch to the rule's day in `year`.
int64_t day_in_year(const rule_day& day, int64_t year) {
    const int64_t january_first = civil::days_from_civil({year, 1, 1});
    if (day.kind == rule_day::form::zero_based)
        return january_first + day.day;
    if (day.kind == rule_day::form::julian)
        return january_first + day.day - 1 + (day.day >= 60 && civil::is_leap_year(year) ? 1 : 0);
    const int64_t first = civil::days_from_civil({year, day.month, 1});
    const int64_t next_month = day.month == 12 ? civil::days_from_civil({year + 1, 1, 1})
                                               : civil::days_from_civil({year, day.month + 1, 1});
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

bool parse_posix_rule(const char* text, posix_rule& rule) {
    const char* at = text;
    if (!skip_name(at) || !read_offset(at, rule.standard_offset))
        return false;
    rule.has_daylight = *at != '\0';
    if (!rule.has_daylight)
        return true;
    if (!skip_name(at))
        return false;
    rule.daylight_offset = rule.standard_offset + hour;
    if (*at != ',' && *at != '\0' && !read_offset(at, rule.daylight_offset))
        return false;
    if (*at == '\0') {
        set_default_rules(rule);
        return true;
    }
    // Whatever follows a complete end rule is ignored, as the system's C
    // library ignores it.
    return *at++ == ',' && read_rule_day(at, rule.start) && *at++ == ',' &&
           read_rule_day(at, rule.end);
}

local_type rule_type_at(const posix_rule& rule, int64_t utc) {
    const local_type standard{rule.standard_offset, false};
    if (!rule.has_daylight)
        return standard;
    const local_type daylight{rule.daylight_offset, true};
    // A change may fall into the neighbouring year (rule times reach a
    // week either way), so the latest change not after `utc` is sought over
    // three years; of two changes at one instant the later in the list wins,
    // which keeps daylight saving that ends where the next year's begins
    // ("J365/25" after "0/0") in force all year.
    const int64_t year = civil::year_of_day((utc + rule.standard_offset) / 86400);
    local_type current = standard;
    int64_t latest = INT64_MIN;
    for (int64_t y = year - 1; y <= year + 1; ++y) {
        const int64_t starts = change_at(rule.start, y, rule.standard_offset);
        const int64_t ends = change_at(rule.end, y, rule.daylight_offset);
        if (starts <= utc && starts >= latest) {
            latest = starts;
            current = daylight;
        }
        if (ends <= utc && ends >= latest) {
            latest = ends;
            current = standard;
        }
    }
    return current;
}

} // namespace quorvel::tz
