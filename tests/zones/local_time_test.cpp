#include "local_time.hpp"

#include "tzif_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using quorvel::tz::local_time;

using quorvel::tz::file_read;

// A file system for the fake reader: path to contents, the paths that
// exist but cannot be read, and the paths it was asked for.
std::map<std::string, std::string> files;
std::set<std::string> unreadable;
std::vector<std::string> asked;

file_read fake_read(const char* path, unsigned char* buffer, std::size_t capacity,
                    std::size_t& size) {
    asked.emplace_back(path);
    if (unreadable.count(path) != 0)
        return file_read::failed;
    const auto found = files.find(path);
    if (found == files.end())
        return file_read::missing;
    size = std::min(found->second.size(), capacity);
    std::copy_n(found->second.begin(), size, buffer);
    return file_read::done;
}

std::string fixed_zone(std::int32_t offset) {
    quorvel::testing::tzif file;
    file.types = {{offset, false, 0}};
    file.footer = "";
    return file.bytes();
}

// Every field of a local time that the conversion fills, in one line.
std::string every_field(const std::tm& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wday %d yday %d isdst %d",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  t.tm_wday, t.tm_yday, t.tm_isdst);
    return text;
}

// 2026-01-15 12:00 UTC.
constexpr std::int64_t noon = 1768478400;

struct row {
    const char* tz; // null: unset
    const char* tzdir;
    int hour;         // local hour at noon UTC
    const char* path; // the file it reads, or "" for none
    const char* why;
};

class tz_lookup : public ::testing::Test {
  protected:
    void SetUp() override {
        files = {
            {"/etc/localtime", fixed_zone(9 * 3600)},
            {"/usr/share/zoneinfo/Universal", fixed_zone(4 * 3600)},
            {"/other/Universal", fixed_zone(5 * 3600)},
            {"/usr/share/zoneinfo/Asia/Tokyo", fixed_zone(9 * 3600)},
            {"/usr/share/zoneinfo/EST5EDT", fixed_zone(1 * 3600)},
            {"/usr/share/zoneinfo/./Asia/Tokyo", fixed_zone(9 * 3600)},
            {"/other/Mine", fixed_zone(2 * 3600)},
            {"/other/EST5", "not a zone file"},
            {"/tmp/zone", fixed_zone(-3 * 3600)},
        };
        unreadable.clear();
        asked.clear();
    }
};

TEST_F(tz_lookup, which_zone_a_tz_value_names) {
    const row rows[] = {
        // Unset: the system's zone. Set but empty: the zone named for UTC,
        // under TZDIR as any name is. ":" alone is UTC.
        {nullptr, nullptr, 21, "/etc/localtime", "unset"},
        {nullptr, "/other", 21, "/etc/localtime", "unset, TZDIR set"},
        {"", nullptr, 16, "/usr/share/zoneinfo/Universal", "empty"},
        {"", "", 16, "/usr/share/zoneinfo/Universal", "empty, TZDIR empty"},
        {"", "/other", 17, "/other/Universal", "empty, TZDIR set"},
        {"", "/nowhere", 12, "/nowhere/Universal", "empty, no such zone: UTC"},
        {":", nullptr, 12, "", "a colon alone"},
        // A name is a file under TZDIR, or the system's folder; a file
        // wins over the same text read as a rule.
        {"Asia/Tokyo", nullptr, 21, "/usr/share/zoneinfo/Asia/Tokyo", "a name"},
        {":Asia/Tokyo", nullptr, 21, "/usr/share/zoneinfo/Asia/Tokyo", "colon dropped"},
        {"./Asia/Tokyo", nullptr, 21, "/usr/share/zoneinfo/./Asia/Tokyo", "relative path"},
        {"EST5EDT", nullptr, 13, "/usr/share/zoneinfo/EST5EDT", "the file, not the rule"},
        {"Asia/Tokyo", "", 21, "/usr/share/zoneinfo/Asia/Tokyo", "empty TZDIR"},
        {"Mine", "/other", 14, "/other/Mine", "TZDIR"},
        {"Asia/Tokyo", "/other", 21, "/other/Asia/Tokyo",
         "TZDIR without the file: the built-in zone, never the system's folder"},
        // An absolute path is read as it is, TZDIR or not.
        {"/tmp/zone", "/other", 9, "/tmp/zone", "absolute path"},
        {":/tmp/zone", nullptr, 9, "/tmp/zone", "absolute path after a colon"},
        // No zone file: the value as a rule string, or UTC.
        {"EST5", "/other", 7, "/other/EST5", "not a zone file, but a rule"},
        {"XXX-5:30", nullptr, 17, "/usr/share/zoneinfo/XXX-5:30", "a rule"},
        {"Foo/Bar", nullptr, 12, "/usr/share/zoneinfo/Foo/Bar", "none of them"},
        {"/nonexistent", nullptr, 12, "/nonexistent", "a path that is not there"},
    };
    for (const row& r : rows) {
        asked.clear();
        std::tm out{};
        ASSERT_TRUE(local_time(noon, {r.tz, r.tzdir}, fake_read, out)) << r.why;
        EXPECT_EQ(out.tm_hour, r.hour) << r.why;
        const std::vector<std::string> want =
            *r.path == '\0' ? std::vector<std::string>{} : std::vector<std::string>{r.path};
        EXPECT_EQ(asked, want) << r.why;
    }
}

// The built-in table stands in for a zone file that is missing, and for
// nothing else: not for a file that exists, damaged or unreadable, nor for an
// absolute path or the system's zone, which name no zone of the table.
TEST_F(tz_lookup, the_built_in_zone_stands_in_for_a_missing_file_only) {
    files.erase("/etc/localtime");
    files["/usr/share/zoneinfo/Europe/Paris"] = fixed_zone(5 * 3600);
    files["/usr/share/zoneinfo/Europe/Rome"] = "not a zone file";
    unreadable.insert("/usr/share/zoneinfo/Europe/Madrid");
    // 2026-01-15 12:00 UTC is winter in the north, summer in the south.
    const row rows[] = {
        {"Europe/Berlin", nullptr, 13, "/usr/share/zoneinfo/Europe/Berlin", "no file: built in"},
        {":Europe/Berlin", "/empty", 13, "/empty/Europe/Berlin", "after a colon, under TZDIR"},
        {"Australia/Sydney", nullptr, 23, "/usr/share/zoneinfo/Australia/Sydney",
         "daylight saving in force at the start of the year"},
        {"Asia/Kolkata", nullptr, 17, "/usr/share/zoneinfo/Asia/Kolkata", "a half hour"},
        {"US/Eastern", nullptr, 7, "/usr/share/zoneinfo/US/Eastern", "a backward name"},
        {"EST", nullptr, 7, "/usr/share/zoneinfo/EST", "a name that is no valid rule string"},
        {"Europe/Paris", nullptr, 17, "/usr/share/zoneinfo/Europe/Paris", "the file wins"},
        {"Europe/Rome", nullptr, 12, "/usr/share/zoneinfo/Europe/Rome", "damaged: UTC"},
        {"Europe/Madrid", nullptr, 12, "/usr/share/zoneinfo/Europe/Madrid", "unreadable: UTC"},
        {"Europe/Berln", nullptr, 12, "/usr/share/zoneinfo/Europe/Berln", "misspelt: UTC"},
        {"europe/berlin", nullptr, 12, "/usr/share/zoneinfo/europe/berlin", "names keep case"},
        {"./Europe/Berlin", nullptr, 12, "/usr/share/zoneinfo/./Europe/Berlin", "no such name"},
        {"/usr/share/zoneinfo/Europe/Berlin", nullptr, 12, "/usr/share/zoneinfo/Europe/Berlin",
         "an absolute path names no zone of the table"},
        {nullptr, nullptr, 12, "/etc/localtime", "no system zone: UTC"},
        {"", "/empty", 12, "/empty/Universal", "the empty TZ's Universal: built in, UTC"},
    };
    for (const row& r : rows) {
        asked.clear();
        std::tm out{};
        ASSERT_TRUE(local_time(noon, {r.tz, r.tzdir}, fake_read, out)) << r.why;
        EXPECT_EQ(out.tm_hour, r.hour) << r.why;
        EXPECT_EQ(asked, std::vector<std::string>{r.path}) << r.why;
    }
    // The whole record, daylight flag included, at an instant of summer time.
    std::tm out{};
    ASSERT_TRUE(local_time(1782907200, {"Europe/Berlin", nullptr}, fake_read, out)); // 07-01 12:00Z
    EXPECT_EQ(every_field(out), "2026-07-01 14:00:00 wday 3 yday 181 isdst 1");
}

TEST_F(tz_lookup, files_that_cannot_be_used_give_utc) {
    files["/etc/localtime"] = "TZif2 and nothing else";
    std::tm out{};
    ASSERT_TRUE(local_time(noon, {nullptr, nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "a damaged system zone";
    files.erase("/etc/localtime");
    ASSERT_TRUE(local_time(noon, {nullptr, nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "no system zone";
    files["/usr/share/zoneinfo/Universal"] = "not a zone file";
    ASSERT_TRUE(local_time(noon, {"", nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "a damaged zone for the empty TZ";
}

TEST_F(tz_lookup, a_file_that_fills_the_buffer_is_refused) {
    // What lies past the buffer is unknown, so a file that fills it is
    // refused even when its data and footer end right there.
    const std::string zone = fixed_zone(3600);
    const std::size_t pad = quorvel::tz::max_zone_file - zone.size();
    // Names are never shown, so a long designation block pads the data.
    const auto padded = [](std::size_t extra) {
        quorvel::testing::tzif file;
        file.types = {{3600, false, 0}};
        file.names = std::string(4 + extra, 'x');
        file.footer = "";
        return file.bytes();
    };
    // Each of the two blocks carries the names: half the padding each.
    const std::string just_fits = padded((pad - 2) / 2);
    const std::string fills = padded(pad / 2);
    ASSERT_EQ(fills.size(), quorvel::tz::max_zone_file);
    ASSERT_EQ(just_fits.size(), quorvel::tz::max_zone_file - 2);
    files["/usr/share/zoneinfo/Fits"] = just_fits;
    files["/usr/share/zoneinfo/Fills"] = fills;
    files["/usr/share/zoneinfo/Longer"] = zone + std::string(quorvel::tz::max_zone_file, '\0');
    std::tm out{};
    ASSERT_TRUE(local_time(noon, {"Fits", nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_hour, 13) << "just under the buffer";
    ASSERT_TRUE(local_time(noon, {"Fills", nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "ends at the buffer's end";
    ASSERT_TRUE(local_time(noon, {"Longer", nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "goes on past it";
}

TEST_F(tz_lookup, paths_too_long_for_the_system_are_never_opened) {
    // The folder, a slash and the name must fit in 4096 bytes with the
    // terminator; "/usr/share/zoneinfo/" is 20.
    const std::string fits = std::string(4075, 'a');
    const std::string too_long = std::string(4076, 'a');
    std::tm out{};
    asked.clear();
    ASSERT_TRUE(local_time(noon, {fits.c_str(), nullptr}, fake_read, out));
    EXPECT_EQ(asked.size(), 1U);
    asked.clear();
    ASSERT_TRUE(local_time(noon, {too_long.c_str(), nullptr}, fake_read, out));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(out.tm_hour, 12);
    // A long rule string is read whatever its length.
    const std::string long_rule = std::string(5000, 'A') + "-5";
    ASSERT_TRUE(local_time(noon, {long_rule.c_str(), nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_hour, 17);
}

TEST_F(tz_lookup, whole_tm_of_a_rule_and_out_of_range_instants) {
    std::tm out{};
    ASSERT_TRUE(local_time(noon, {"XXX5YYY,M1.1.0,M12.5.0", nullptr}, fake_read, out));
    EXPECT_EQ(every_field(out), "2026-01-15 08:00:00 wday 4 yday 14 isdst 1");
    ASSERT_TRUE(local_time(noon, {"ab3", nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_isdst, 0) << "UTC";
    const std::int64_t widest = std::int64_t{1} << 55;
    for (const char* tz : {static_cast<const char*>(nullptr), "XXX5", "/tmp/zone", "ab3"}) {
        for (const std::int64_t instant : {INT64_MAX, INT64_MIN, widest + 1, -widest - 1})
            EXPECT_FALSE(local_time(instant, {tz, nullptr}, fake_read, out)) << instant;
    }
    // The widest instants themselves convert, in a zone file as in a rule.
    for (const char* tz : {"UTC0", "/utc"}) {
        files["/utc"] = fixed_zone(0);
        for (const std::int64_t instant : {widest, -widest}) {
            ASSERT_TRUE(local_time(instant, {tz, nullptr}, fake_read, out)) << tz << instant;
            EXPECT_EQ(out.tm_sec, instant > 0 ? 8 : 52) << tz;
        }
    }
    // An offset that carries one of them past the calendar fails too.
    files["/east"] = fixed_zone(3600);
    files["/west"] = fixed_zone(-3600);
    const std::pair<const char*, std::int64_t> beyond[] = {
        {"XXX-1", widest}, {"XXX1", -widest}, {"/east", widest}, {"/west", -widest}};
    for (const auto& [tz, instant] : beyond)
        EXPECT_FALSE(local_time(instant, {tz, nullptr}, fake_read, out)) << tz << ' ' << instant;
}

} // namespace
