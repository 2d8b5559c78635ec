#include "crt_time_zone.hpp"

#include "ascii.hpp"

#include <string.h>

namespace quorvel {

namespace {

using ascii::is_digit;
using ascii::is_letter;

// Reads one or two digits no greater than `limit` into `value`; advances
// `text` past them.
bool read_field(const char*& text, int limit, int& value) {
    if (!is_digit(*text))
        return false;
    value = *text++ - '0';
    if (is_digit(*text))
        value = value * 10 + (*text++ - '0');
    return value <= limit;
}

} // namespace

bool is_crt_time_zone(const char* tz) {
    // Without an offset the runtime takes offset 0, which is right for
    // these two alone (TZ=CET would be read as UTC).
    if (strcmp(tz, "UTC") == 0 || strcmp(tz, "GMT") == 0)
        return true;
    for (int i = 0; i < 3; ++i) {
        if (!is_letter(tz[i]))
            return false;
    }
    const char* rest = tz + 3;
    if (*rest == '+' || *rest == '-')
        ++rest;
    // At most 24 hours, as POSIX has it: beyond, the runtime would still
    // count the hours, where other C libraries give up or cut the offset.
    int hours = 0;
    if (!read_field(rest, 24, hours))
        return false;
    for (int field = 0; field < 2 && *rest == ':'; ++field) {
        ++rest;
        int value = 0;
        if (!read_field(rest, hours == 24 ? 0 : 59, value))
            return false;
    }
    if (*rest == '\0')
        return true;
    int letters = 0;
    while (is_letter(*rest)) {
        ++rest;
        ++letters;
    }
    return letters >= 3 && *rest == '\0';
}

} // namespace quorvel
