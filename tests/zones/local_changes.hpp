#pragma once

// The instants where a reading of local time changes its offset from UTC or
// its daylight flag, found from the readings alone, the way zdump finds a
// zone's transitions: a reading every few hours, and a bisection to the
// second wherever two readings differ. Used on glibc's localtime_r (in the
// helper, glibc_local_time.cpp) and on quorvel's conversion alike.
#include "local_fields.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel::oracle {

// What a change changes: the offset, the daylight flag, or whether there
// is an answer at all.
struct local_state {
    bool known;
    std::int64_t offset;
    int isdst;
    bool operator==(const local_state& other) const {
        return known == other.known && (!known || (offset == other.offset && isdst == other.isdst));
    }
    bool operator!=(const local_state& other) const { return !(*this == other); }
};

inline local_state state_of(const std::optional<fields>& f, std::int64_t instant) {
    if (!f)
        return {false, 0, 0};
    const std::int64_t local = days_from_civil({f->year, f->month, f->day}) * day_seconds +
                               f->hour * hour_seconds + f->minute * 60LL + f->second;
    return {true, local - instant, f->isdst};
}

// Readings this far apart: no zone changes twice within six hours and back.
constexpr std::int64_t change_scan_step = 24 * hour_seconds;

// The first instant of each new state from `from` to `to`; `reading` maps
// an instant to std::optional<fields>.
template <typename Reading>
std::vector<std::int64_t> changes_between(Reading&& reading, std::int64_t from, std::int64_t to) {
    const auto state = [&reading](std::int64_t t) { return state_of(reading(t), t); };
    std::vector<std::int64_t> changes;
    std::int64_t at = from;
    local_state was = state(at);
    while (at < to) {
        const std::int64_t next = std::min(at + change_scan_step, to);
        if (state(next) == was) {
            at = next;
            continue;
        }
        std::int64_t same = at;
        std::int64_t other = next;
        while (other - same > 1) {
            const std::int64_t middle = same + (other - same) / 2;
            (state(middle) == was ? same : other) = middle;
        }
        changes.push_back(other);
        at = other;
        was = state(at);
    }
    return changes;
}

} // namespace quorvel::oracle
