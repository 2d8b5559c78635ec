// libFuzzer entry point for the local-time conversion: the first byte picks
// what the rest of the input is, by its remainder of 3: zone-file bytes (0),
// a rule string (1), or a zone name, a zero byte and a built-in table's
// bytes (2). Nothing may read outside the input, and every answer must be a
// wall-clock time that can exist; the zone name's normal name must be one.
#include "posix_tz.hpp"
#include "zone_file.hpp"
#include "zone_name.hpp"
#include "zone_table.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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

void check_zone(const quorvel::tz::zone_data& zone) {
    for (const std::int64_t instant : instants) {
        std::tm out{};
        if (quorvel::tz::zone_local_time(zone, instant, out))
            check_fields(out, instant);
    }
}

void fuzz_zone(const std::uint8_t* data, std::size_t size) {
    quorvel::tz::zone_data zone;
    if (quorvel::tz::read_zone(data, size, zone) == quorvel::tz::zone_fault::none)
        check_zone(zone);
}

// A normal name: what fits, with no part that is empty, "." or "..", only
// the bytes of zone names, and the same again when normalised but for a
// posix/ that was under another.
void check_normal_name(const std::string& spelling, std::size_t capacity) {
    std::vector<char> out(capacity);
    if (!quorvel::tz::normal_zone_name(spelling.c_str(), out.data(), capacity))
        return;
    const auto terminator = std::find(out.begin(), out.end(), '\0');
    if (terminator == out.end())
        fail("a normal name without its terminator", 0);
    const std::string name(out.begin(), terminator);
    const std::string framed = "/" + name + "/";
    if (name.empty() || framed.find("//") != std::string::npos ||
        framed.find("/./") != std::string::npos || framed.find("/../") != std::string::npos ||
        name.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_+./") !=
            std::string::npos ||
        name.rfind("right/", 0) == 0)
        fail("a normal name with a part no zone name has", 0);
    std::vector<char> again(capacity);
    if (name.rfind("posix/", 0) != 0 &&
        (!quorvel::tz::normal_zone_name(name.c_str(), again.data(), capacity) ||
         name != again.data()))
        fail("a normal name that normalises to another", 0);
}

void fuzz_table(const std::uint8_t* data, std::size_t size) {
    const void* end = std::memchr(data, '\0', size);
    if (end == nullptr)
        return;
    const std::string name(reinterpret_cast<const char*>(data));
    for (const std::size_t capacity : {std::size_t{1}, std::size_t{8}, quorvel::tz::max_zone_name})
        check_normal_name(name, capacity);
    const char* after = quorvel::tz::name_after_zone_folder(name.c_str());
    if (after != nullptr && (after < name.c_str() || after > name.c_str() + name.size()))
        fail("a name after a zoneinfo folder outside its path", 0);
    // The table in a buffer of its own, so that a read past its end shows.
    const std::vector<unsigned char> table(data + name.size() + 1, data + size);
    quorvel::tz::zone_data zone;
    if (quorvel::tz::find_table_zone(table.data(), table.size(), name.c_str(), zone) ==
        quorvel::tz::zone_fault::none)
        check_zone(zone);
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
    switch (data[0] % 3) {
    case 0:
        fuzz_zone(data + 1, size - 1);
        break;
    case 1:
        fuzz_rule(data + 1, size - 1);
        break;
    default:
        fuzz_table(data + 1, size - 1);
    }
    return 0;
}
