// The shared reading of TZ and its conversion, as a program of their own
// that takes the instant as an argument: built for Windows and run under
// Wine, and built natively, so that the two builds' answers can be
// compared field by field at chosen instants, with no clock involved.
// Not shipped.
//
//   quorvel_zone_probe table              the built-in table's release
//   quorvel_zone_probe at INSTANT...      every field of the local time at
//                                         each instant (seconds since the epoch)
//   quorvel_zone_probe changes FROM TO [INSTANT...]
//                                         the instants around every change of
//                                         offset or daylight flag in [FROM, TO],
//                                         a line each, then "N changes", then
//                                         every field at FROM, around each
//                                         change, at each INSTANT and at TO:
//                                         one process, as each run under Wine
//                                         takes a while to start
//
// The zone is the one TZ and TZDIR name, read as the executable of this
// platform reads them (zone_reader.hpp); `at` and `changes` print "no zone"
// and exit 3 when they name none. Bad usage exits 2.
#include "../hardening/calendar.hpp"
#include "local_time.hpp"
#include "zone_reader.hpp"
#include "zone_table.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using quorvel::tz::named_zone;

constexpr int no_zone = 3;
constexpr int bad_usage = 2;

bool parse_instant(const char* text, std::int64_t& instant) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    instant = value;
    return end != text && *end == '\0';
}

bool find_named_zone(named_zone& zone) {
    return quorvel::tz::find_zone(quorvel::platform::zone_settings_from_environment(),
                                  quorvel::platform::read_file_start, zone);
}

// Seconds east of UTC, and the daylight flag, at `instant`; false when the
// conversion fails.
struct local_type {
    std::int64_t offset;
    int isdst;
    bool operator!=(const local_type& other) const {
        return offset != other.offset || isdst != other.isdst;
    }
};

bool type_at(const named_zone& zone, std::int64_t instant, local_type& type) {
    std::tm fields{};
    if (!quorvel::tz::zone_time(zone, instant, fields))
        return false;
    const long long days = quorvel::hardening::days_from_civil(
        {fields.tm_year + 1900LL, fields.tm_mon + 1, fields.tm_mday});
    const std::int64_t local = days * 86400 + std::int64_t{fields.tm_hour} * 3600 +
                               std::int64_t{fields.tm_min} * 60 + fields.tm_sec;
    type = {local - instant, fields.tm_isdst};
    return true;
}

void print_fields(const named_zone& zone, std::int64_t instant) {
    std::tm t{};
    if (!quorvel::tz::zone_time(zone, instant, t)) {
        std::printf("%" PRId64 " out of range\n", instant);
        return;
    }
    std::printf("%" PRId64 " %d %d %d %d %d %d %d %d %d\n", instant, t.tm_year, t.tm_mon, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday, t.tm_isdst);
}

// The instants of the arguments, appended to `instants`; false for one
// that is no number.
bool parse_instants(int count, char** texts, std::vector<std::int64_t>& instants) {
    for (int i = 0; i < count; ++i) {
        std::int64_t instant = 0;
        if (!parse_instant(texts[i], instant))
            return false;
        instants.push_back(instant);
    }
    return true;
}

// The first instant in (before, after] whose type differs from before's,
// where after's does.
std::int64_t first_change(const named_zone& zone, std::int64_t before, std::int64_t after) {
    local_type start{};
    type_at(zone, before, start);
    while (after - before > 1) {
        const std::int64_t middle = before + (after - before) / 2;
        local_type type{};
        type_at(zone, middle, type);
        if (type != start)
            after = middle;
        else
            before = middle;
    }
    return after;
}

// The changes in [from, to], found in an hour's steps (no zone changes twice
// within one); false when an instant is out of range.
bool find_changes(const named_zone& zone, std::int64_t from, std::int64_t to,
                  std::vector<std::int64_t>& changes) {
    constexpr std::int64_t step = 3600;
    local_type previous{};
    if (!type_at(zone, from, previous))
        return false;
    for (std::int64_t at = from; at < to;) {
        const std::int64_t next = at + step < to ? at + step : to;
        local_type type{};
        if (!type_at(zone, next, type))
            return false;
        if (type != previous)
            changes.push_back(first_change(zone, at, next));
        previous = type;
        at = next;
    }
    return true;
}

int print_changes(const named_zone& zone, std::int64_t from, std::int64_t to,
                  const std::vector<std::int64_t>& instants) {
    std::vector<std::int64_t> changes;
    if (!find_changes(zone, from, to, changes))
        return bad_usage;
    for (const std::int64_t change : changes)
        std::printf("%" PRId64 " %" PRId64 " %" PRId64 "\n", change - 1, change, change + 1);
    std::printf("%zu changes\n", changes.size());
    print_fields(zone, from);
    for (const std::int64_t change : changes) {
        for (const std::int64_t instant : {change - 1, change, change + 1})
            print_fields(zone, instant);
    }
    for (const std::int64_t instant : instants)
        print_fields(zone, instant);
    print_fields(zone, to);
    return 0;
}

int usage() {
    std::fprintf(
        stderr, "usage: quorvel_zone_probe table | at INSTANT... | changes FROM TO [INSTANT...]\n");
    return bad_usage;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "table") == 0) {
        std::printf("%s\n", quorvel::tz::zone_table_version(quorvel::tz::builtin_zone_table,
                                                            quorvel::tz::builtin_zone_table_size)
                                .text);
        return 0;
    }
    const bool at = argc >= 2 && std::strcmp(argv[1], "at") == 0;
    const bool changes = argc >= 4 && std::strcmp(argv[1], "changes") == 0;
    // at: the instants; changes: FROM, TO and the instants.
    std::vector<std::int64_t> instants;
    if ((!at && !changes) || !parse_instants(argc - 2, argv + 2, instants))
        return usage();
    named_zone zone;
    if (!find_named_zone(zone)) {
        std::printf("no zone\n");
        return no_zone;
    }
    if (changes)
        return print_changes(zone, instants[0], instants[1],
                             std::vector<std::int64_t>(instants.begin() + 2, instants.end()));
    for (const std::int64_t instant : instants)
        print_fields(zone, instant);
    return 0;
}
