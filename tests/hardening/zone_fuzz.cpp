// libFuzzer entry point for the local-time conversion: the first byte picks
// zone-file bytes (even) or a rule string (odd) for the rest of the input.
// Nothing may read outside the input, and every answer must be a wall-clock
// time that can exist.
#include "posix_tz.hpp"
#include "zone_file.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Instants across the range: the epoch, now-ish, the 32-bit edges, far
// either way, and the limit of what converts.
const std::int64_t instants[] = {0,
                                 1768478400,
                                 -1,
                                 INT32_MAX,
                                 INT32_MIN,
                                 4102444800,
                                 -4102444800,
                                 std::int64_t{1} << 55,
                                 -(std::int64_t{1} << 55),
                                 INT64_MAX,
                                 INT64_MIN};

void fail(const char* what, std::int64_t instant) {
    static_cast<void>(
        std::fprintf(stderr, "broken: %s at %lld\n", what, static_cast<long long>(instant)));
    std::abort();
}

void check_fields(const std::tm& t, std::int64_t instant) {
    if (t.tm_sec < 0 || t.tm_sec > 60 || t.tm_min < 0 || t.tm_min > 59 || t.tm_hour < 0 ||
        t.tm_hour > 23 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_mon < 0 || t.tm_mon > 11 ||
        t.tm_wday < 0 || t.tm_wday > 6 || t.tm_yday < 0 || t.tm_yday > 365 ||
        (t.tm_isdst != 0 && t.tm_isdst != 1))
        fail("a field out of range", instant);
}

void fuzz_zone(const std::uint8_t* data, std::size_t size) {
    quorvel::tz::zone_data zone;
    if (quorvel::tz::read_zone(data, size, zone) != quorvel::tz::zone_fault::none)
        return;
    for (const std::int64_t instant : instants) {
        std::tm out{};
        if (quorvel::tz::zone_local_time(zone, instant, out))
            check_fields(out, instant);
    }
}

void fuzz_rule(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    quorvel::tz::posix_rule rule;
    if (quorvel::tz::parse_posix_rule(text.data(), text.size(), rule) !=
        quorvel::tz::rule_fault::none)
        return;
    // Offsets are capped at 24:59:59 either way; a daylight offset left out
    // is an hour ahead of standard time, and may reach 25:59:59.
    if (rule.standard_offset > 89999 || rule.standard_offset < -89999)
        fail("a standard offset beyond 24:59:59", 0);
    if (rule.daylight_offset > 93599 || rule.daylight_offset < -89999)
        fail("a daylight offset beyond 25:59:59", 0);
    for (const std::int64_t instant : instants) {
        if (instant > (std::int64_t{1} << 55) || instant < -(std::int64_t{1} << 55))
            continue;
        const auto type = quorvel::tz::rule_type_at(rule, instant);
        if (type.offset != (type.is_daylight ? rule.daylight_offset : rule.standard_offset))
            fail("an offset that is neither of the rule's", instant);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        fuzz_zone(data + 1, size - 1);
    else
        fuzz_rule(data + 1, size - 1);
    return 0;
}
