#include "crt_time_zone.hpp"

namespace quorvel {

namespace {

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one or two digits no greater than `limit`; advances `text` past them.
bool read_field(const char*& text, int limit) {
    if (!is_digit(*text))
        return false;
    int value = *text++ - '0';
    if (is_digit(*text))
        value = value * 10 + (*text++ - '0');
    return value <= limit;
}

} // namespace

bool is_crt_time_zone(const char* tz) {
    for (int i = 0; i < 3; ++i) {
        if (!is_ascii_letter(tz[i]))
            return false;
    }
    const char* rest = tz + 3;
    if (*rest == '+' || *rest == '-')
        ++rest;
    if (!read_field(rest, 99))
        return false;
    for (int field = 0; field < 2 && *rest == ':'; ++field) {
        ++rest;
        if (!read_field(rest, 59))
            return false;
    }
    if (*rest == '\0')
        return true;
    int letters = 0;
    while (is_ascii_letter(*rest)) {
        ++rest;
        ++letters;
    }
    return letters >= 3 && *rest == '\0';
}

} // namespace quorvel
