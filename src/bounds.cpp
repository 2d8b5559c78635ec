#include "bounds.hpp"

#include "ascii.hpp"

namespace quorvel {

namespace {

constexpr long long int_max = 2147483647LL;

bool in_range(int value, int low, int high) {
    return value >= low && value <= high;
}

struct qualifier_prefix {
    const char* text;
    day_qualifier kind;
};

// Tried in this order; no two share their first two characters, so at most
// one can match.
constexpr qualifier_prefix qualifier_prefixes[] = {
    {"DOW:", day_qualifier::day_of_week},
    {"D:", day_qualifier::day_of_month},
    {"MD:", day_qualifier::month_day},
};

// The text after `prefix` (ASCII case folded), or null when the text does
// not start with it. Stops at the text's terminator, which never equals a
// prefix character.
const char* skip_folded(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++prefix, ++text) {
        if (ascii::to_upper(*text) != *prefix)
            return nullptr;
    }
    return text;
}

// A qualifier's kind and the text after its prefix, the numbers.
struct qualifier_match {
    day_qualifier kind = day_qualifier::none;
    const char* fields = nullptr;
};

qualifier_match find_qualifier_prefix(const char* text) {
    for (const auto& prefix : qualifier_prefixes) {
        if (const char* fields = skip_folded(text, prefix.text))
            return {prefix.kind, fields};
    }
    return {};
}

bool read_signed_int_in_range(const char*& text, int low, int high, int& value) {
    return read_signed_int(text, value) && in_range(value, low, high);
}

// Reads the number(s) after a prefix into the bound's day fields; the
// record counts months from 0, people from 1.
bool read_qualifier_fields(const char* text, day_qualifier kind, tm& bound) {
    int first = 0;
    int second = 0;
    switch (kind) {
    case day_qualifier::day_of_week:
        if (!read_signed_int_in_range(text, 0, 6, first))
            return false;
        bound.tm_wday = first;
        return true;
    case day_qualifier::day_of_month:
        if (!read_signed_int_in_range(text, 1, 31, first))
            return false;
        bound.tm_mday = first;
        return true;
    case day_qualifier::month_day:
        if (!read_signed_int(text, first) || *text != '/')
            return false;
        ++text;
        if (!read_signed_int(text, second) || !in_range(first, 1, 12) || !in_range(second, 1, 31))
            return false;
        bound.tm_mon = first - 1;
        bound.tm_mday = second;
        return true;
    case day_qualifier::none:
        break;
    }
    return false;
}

} // namespace

bool read_signed_int(const char*& text, int& value) {
    while (ascii::is_space(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    if (!ascii::is_digit(*text))
        return false;
    // The magnitude may reach 2^31 only for a negative number; stop early so
    // that a thousand digits cannot overflow the accumulator.
    const long long limit = negative ? int_max + 1 : int_max;
    long long magnitude = 0;
    for (; ascii::is_digit(*text); ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

bool parse_time_of_day(const char* text, tm& bound) {
    if (text == nullptr)
        return false;
    int hour = 0;
    int minute = 0;
    if (!read_signed_int(text, hour) || *text != ':')
        return false;
    ++text;
    if (!read_signed_int(text, minute))
        return false;
    if (!in_range(hour, 0, 23) || !in_range(minute, 0, 59))
        return false;
    bound.tm_hour = hour;
    bound.tm_min = minute;
    return true;
}

qualifier_parse parse_day_qualifier(const char* text, bound_role role, day_qualifier& kind,
                                    tm& bound) {
    if (text == nullptr)
        return qualifier_parse::no_qualifier;
    const qualifier_match match = find_qualifier_prefix(text);
    if (match.fields == nullptr)
        return qualifier_parse::no_qualifier;
    // The kind is checked before the number, so a mismatched end fails even
    // when its number would be valid.
    if (role == bound_role::end && match.kind != kind)
        return qualifier_parse::failed;
    if (!read_qualifier_fields(match.fields, match.kind, bound))
        return qualifier_parse::failed;
    if (role == bound_role::start)
        kind = match.kind;
    return qualifier_parse::accepted;
}

} // namespace quorvel
