#pragma once

// The oracle tests' own model of TZ rule strings, for the instants where
// glibc is at fault (rules before 1970, daylight saving over the turn of a
// year, which glibc reads by the rules of the UTC year). It reads a rule
// string the ordered-changes way: each year gives its two changes, and in
// time order the latest one at or before an instant is in force. It is
// written apart from src/posix_tz.cpp, with its own parser, so that the two
// cannot share a fault.
#include "local_fields.hpp"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quorvel::oracle {

// A rule's day: Jn (1-365, February 29 never counted), n (0-365, counted)
// or Mm.w.d (weekday d of week w of month m, week 5 the last); and its time
// of day, which may run past either end of the day.
struct rule_day {
    char kind;
    int month, week, weekday, number;
    std::int64_t time;
};

// Offsets in seconds east of UTC.
struct rule_model {
    std::int64_t standard, daylight;
    rule_day start, end;
};

inline bool is_leap(long long year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The day of the rule in `year`, in days since 1970-01-01.
inline long long day_of(const rule_day& rule, long long year) {
    const long long january_first = days_from_civil({year, 1, 1});
    if (rule.kind == 'J')
        return january_first + rule.number - 1 + (is_leap(year) && rule.number >= 60 ? 1 : 0);
    if (rule.kind == 'n')
        return january_first + rule.number;
    const long long first = days_from_civil({year, rule.month, 1});
    const long long next_month = rule.month == 12 ? days_from_civil({year + 1, 1, 1})
                                                  : days_from_civil({year, rule.month + 1, 1});
    long long day =
        first + (rule.weekday - weekday_from_days(first) + 7) % 7 + 7LL * (rule.week - 1);
    while (day >= next_month)
        day -= 7;
    return day;
}

// The start is given in local standard time, the end in local daylight time.
inline std::int64_t start_of(const rule_model& m, long long year) {
    return day_of(m.start, year) * day_seconds + m.start.time - m.standard;
}
inline std::int64_t end_of(const rule_model& m, long long year) {
    return day_of(m.end, year) * day_seconds + m.end.time - m.daylight;
}

// Each year gives its two changes; in time order, the latest one at or
// before the instant wins, an end over a start at the same instant. A change lies at most a week
// and a day from its own year, so the years from three before to one after the instant's hold every
// change that can be the latest. A daylight period of a year or more (the year's end at or after
// the next year's start) is daylight saving all along: it covers the instant whatever change came
// last.
inline bool model_is_daylight(const rule_model& m, std::int64_t instant) {
    const long long year = utc_year(instant);
    std::int64_t latest = 0;
    bool found = false;
    bool daylight = false;
    for (long long y = year - 3; y <= year + 1; ++y) {
        const std::int64_t start = start_of(m, y);
        const std::int64_t end = end_of(m, y);
        if (start < end && start <= instant && instant < end)
            return true;
        for (const auto& [at, is_start] : {std::pair{start, true}, std::pair{end, false}})
            if (at <= instant && (!found || at > latest || (at == latest && !is_start)))
                latest = at, found = true, daylight = is_start;
    }
    return daylight;
}

inline fields model_fields(const rule_model& m, std::int64_t instant) {
    const bool daylight = model_is_daylight(m, instant);
    return fields_at(instant, daylight ? m.daylight : m.standard, daylight);
}

// The faults of glibc that the model exposes: it applies the rules of the
// UTC year alone, as if the changes of one year never lay in another, and
// applies no rules before 1970. Its answer there.
inline bool glibc_fault_excuses(const rule_model& m, std::int64_t instant, const fields& theirs) {
    const long long year = utc_year(instant);
    if (year < 1970)
        return theirs == fields_at(instant, m.standard, false) ||
               theirs == fields_at(instant, m.daylight, true);
    const std::int64_t start = start_of(m, year);
    const std::int64_t end = end_of(m, year);
    const bool daylight =
        start < end ? start <= instant && instant < end : !(end <= instant && instant < start);
    return daylight != model_is_daylight(m, instant) &&
           theirs == fields_at(instant, daylight ? m.daylight : m.standard, daylight);
}

// Reads a rule string for the model: a name (three letters or more, or
// quoted in <>), an offset west of UTC, a daylight name, an optional
// offset (an hour ahead by default), then two rules, or nothing (or a lone
// comma) for the documented US rules. nullopt without daylight saving.
class model_reader {
  public:
    explicit model_reader(const std::string& text) : text_(text) {}

    std::optional<rule_model> read() {
        rule_model m{};
        std::int64_t west = 0;
        if (!name() || !clock(west) || at_end() || !name())
            return std::nullopt;
        m.standard = -west;
        m.daylight = m.standard + 3600;
        if (!at_end() && peek() != ',') {
            if (!clock(west))
                return std::nullopt;
            m.daylight = -west;
        }
        if (at_end() || text_.substr(at_) == ",") {
            m.start = {'M', 3, 2, 0, 0, 7200};
            m.end = {'M', 11, 1, 0, 0, 7200};
            return m;
        }
        if (!expect(',') || !rule(m.start) || !expect(',') || !rule(m.end) || !at_end())
            return std::nullopt;
        return m;
    }

  private:
    bool at_end() const { return at_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[at_]; }
    bool expect(char c) {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }
    bool name() {
        if (expect('<')) {
            const auto close = text_.find('>', at_);
            at_ = close == std::string::npos ? text_.size() : close + 1;
            return close != std::string::npos;
        }
        const std::size_t from = at_;
        while (std::isalpha(static_cast<unsigned char>(peek())) != 0)
            ++at_;
        return at_ - from >= 3;
    }
    bool number(std::int64_t& value) {
        if (std::isdigit(static_cast<unsigned char>(peek())) == 0)
            return false;
        value = 0;
        while (std::isdigit(static_cast<unsigned char>(peek())) != 0)
            value = value * 10 + (text_[at_++] - '0');
        return true;
    }
    // [+|-]h[:m[:s]], at face value.
    bool clock(std::int64_t& seconds) {
        const bool negative = expect('-');
        if (!negative)
            expect('+');
        std::int64_t part = 0;
        if (!number(part))
            return false;
        seconds = part * 3600;
        for (std::int64_t unit : {60, 1})
            if (expect(':')) {
                if (!number(part))
                    return false;
                seconds += part * unit;
            }
        seconds = negative ? -seconds : seconds;
        return true;
    }
    bool rule(rule_day& day) {
        std::int64_t a = 0;
        std::int64_t b = 0;
        std::int64_t c = 0;
        day = {};
        if (expect('M')) {
            if (!number(a) || !expect('.') || !number(b) || !expect('.') || !number(c))
                return false;
            day = {'M', static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), 0, 0};
        } else {
            day.kind = expect('J') ? 'J' : 'n';
            if (!number(a))
                return false;
            day.number = static_cast<int>(a);
        }
        day.time = 7200;
        return !expect('/') || clock(day.time);
    }

    std::string text_;
    std::size_t at_ = 0;
};

inline std::optional<rule_model> model_of(const std::string& text) {
    return model_reader(text).read();
}

} // namespace quorvel::oracle
