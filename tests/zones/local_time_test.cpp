#include "local_time.hpp"
#include "zone_table.hpp"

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
using quorvel::tz::zone_settings;

// A file system for the fake readers: path to contents, the paths that
// exist but cannot be read, symbolic links and where they lead, and the
// paths each reader was asked for.
std::map<std::string, std::string> files;
std::set<std::string> unreadable;
std::map<std::string, std::string> links;
std::vector<std::string> asked;
std::vector<std::string> links_asked;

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

bool fake_read_link(const char* path, char* target, std::size_t capacity) {
    links_asked.emplace_back(path);
    const auto found = links.find(path);
    if (found == links.end() || found->second.size() >= capacity)
        return false;
    std::copy_n(found->second.c_str(), found->second.size() + 1, target);
    return true;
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

// Each row's local hour at noon UTC, and the one file it asks for.
template <std::size_t count> void expect_each_reads_one_file(const row (&rows)[count]) {
    for (const row& r : rows) {
        asked.clear();
        std::tm out{};
        ASSERT_TRUE(local_time(noon, {r.tz, r.tzdir}, fake_read, out)) << r.why;
        EXPECT_EQ(out.tm_hour, r.hour) << r.why;
        EXPECT_EQ(asked, std::vector<std::string>{r.path}) << r.why;
    }
}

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
        links.clear();
        asked.clear();
        links_asked.clear();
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
        {"/usr/share/Europe/Berlin", nullptr, 12, "/usr/share/Europe/Berlin",
         "an absolute path without a zoneinfo folder names no zone of the table"},
        {nullptr, nullptr, 12, "/etc/localtime", "no system zone: UTC"},
    };
    expect_each_reads_one_file(rows);
    // The whole record, daylight flag included, at an instant of summer time.
    std::tm out{};
    ASSERT_TRUE(local_time(1782907200, {"Europe/Berlin", nullptr}, fake_read, out)); // 07-01 12:00Z
    EXPECT_EQ(every_field(out), "2026-07-01 14:00:00 wday 3 yday 181 isdst 1");
}

// Set but empty, TZ names Universal, which the table holds when TZDIR does
// not: the same zone as the table's own entry. (Its time alone could not
// tell: UTC is what a TZ that names nothing gives too.)
TEST_F(tz_lookup, the_empty_tz_without_its_file_is_the_tables_universal) {
    quorvel::tz::named_zone found;
    ASSERT_TRUE(quorvel::tz::find_zone({"", "/empty"}, fake_read, found));
    EXPECT_EQ(asked, std::vector<std::string>{"/empty/Universal"});
    EXPECT_FALSE(found.is_rule);
    quorvel::tz::zone_data universal;
    ASSERT_EQ(find_table_zone(quorvel::tz::builtin_zone_table, quorvel::tz::builtin_zone_table_size,
                              "Universal", universal),
              quorvel::tz::zone_fault::none);
    EXPECT_EQ(found.zone.times, universal.times);
    EXPECT_EQ(found.zone.types, universal.types);
    EXPECT_EQ(found.zone.type_count, universal.type_count);
}

// Where the file is missing, every spelling of a zone name that reads the
// zone's file where the database is (a path under the zone folder, or the
// posix/ copy) is the table's zone of that name; a path names the zone that
// follows its last zoneinfo folder. What leaves the zone folder, names a
// folder, or counts leap seconds (right/) is no zone of the table: UTC.
TEST_F(tz_lookup, every_spelling_and_path_of_a_missing_zone_names_it) {
    files.erase("/etc/localtime");
    const row rows[] = {
        {"./Europe/Berlin", nullptr, 13, "/usr/share/zoneinfo/./Europe/Berlin", "a leading ./"},
        {"Europe//Berlin", nullptr, 13, "/usr/share/zoneinfo/Europe//Berlin", "an empty part"},
        {"Europe/./Berlin", nullptr, 13, "/usr/share/zoneinfo/Europe/./Berlin", "a dot"},
        {"Europe/../Europe/Berlin", nullptr, 13, "/usr/share/zoneinfo/Europe/../Europe/Berlin",
         "a folder and back"},
        {"posix/Europe/Berlin", nullptr, 13, "/usr/share/zoneinfo/posix/Europe/Berlin",
         "the posix/ copy"},
        {":./posix/Australia/Sydney", "/empty", 23, "/empty/./posix/Australia/Sydney",
         "after a colon, under TZDIR"},
        {"/usr/share/zoneinfo/Europe/Berlin", nullptr, 13, "/usr/share/zoneinfo/Europe/Berlin",
         "an absolute path"},
        {":/usr/share/zoneinfo/Europe/Berlin", nullptr, 13, "/usr/share/zoneinfo/Europe/Berlin",
         "an absolute path after a colon"},
        {"/opt/zoneinfo/posix/Asia/Kolkata", "/empty", 17, "/opt/zoneinfo/posix/Asia/Kolkata",
         "any zoneinfo folder, TZDIR or not"},
        {"/usr/share/zoneinfo/./Europe/../Europe/Berlin", nullptr, 13,
         "/usr/share/zoneinfo/./Europe/../Europe/Berlin", "a path spelt oddly"},
        {"right/Europe/Berlin", nullptr, 12, "/usr/share/zoneinfo/right/Europe/Berlin",
         "right/: leap seconds"},
        {"/usr/share/zoneinfo/right/Europe/Berlin", nullptr, 12,
         "/usr/share/zoneinfo/right/Europe/Berlin", "right/ by its path"},
        {"../Europe/Berlin", nullptr, 12, "/usr/share/zoneinfo/../Europe/Berlin",
         ".. above the top"},
        {"../zoneinfo/Europe/Berlin", nullptr, 12, "/usr/share/zoneinfo/../zoneinfo/Europe/Berlin",
         ".. above the top, however it comes back"},
        {"/usr/share/zoneinfo/../Europe/Berlin", nullptr, 12,
         "/usr/share/zoneinfo/../Europe/Berlin", "a path that leaves its zoneinfo folder"},
        {"Europe/Berlin/", nullptr, 12, "/usr/share/zoneinfo/Europe/Berlin/", "a folder's name"},
        {"/usr/share/zoneinfo", nullptr, 12, "/usr/share/zoneinfo", "the zone folder"},
        {"localtime", nullptr, 12, "/usr/share/zoneinfo/localtime", "the system's zone by name"},
        {"posixrules", nullptr, 12, "/usr/share/zoneinfo/posixrules", "glibc's default rules"},
    };
    expect_each_reads_one_file(rows);
}

// A file that exists is read by the path as given, whatever zone its
// spelling names; one that cannot be read or is damaged stays UTC.
TEST_F(tz_lookup, a_file_that_exists_wins_over_the_name_its_path_spells) {
    files["/usr/share/zoneinfo/./Europe/Berlin"] = fixed_zone(9 * 3600);
    files["/usr/share/zoneinfo/Europe/Paris"] = "not a zone file";
    unreadable.insert("/usr/share/zoneinfo/posix/Europe/Madrid");
    const row rows[] = {
        {"./Europe/Berlin", nullptr, 21, "/usr/share/zoneinfo/./Europe/Berlin", "the file"},
        {"/usr/share/zoneinfo/./Europe/Berlin", nullptr, 21, "/usr/share/zoneinfo/./Europe/Berlin",
         "the file by its path"},
        {"/usr/share/zoneinfo/Europe/Paris", nullptr, 12, "/usr/share/zoneinfo/Europe/Paris",
         "damaged"},
        {"posix/Europe/Madrid", nullptr, 12, "/usr/share/zoneinfo/posix/Europe/Madrid",
         "unreadable"},
    };
    expect_each_reads_one_file(rows);
}

// Without a folder the table alone answers, for a spelling of any length;
// with one, a name too long for the system's paths is never opened, and
// is no zone.
TEST_F(tz_lookup, long_spellings) {
    std::string shrinks;
    for (int i = 0; i < 1000; ++i)
        shrinks += "./";
    std::string very_long = shrinks + shrinks + shrinks + shrinks + shrinks;
    shrinks += "Europe/Berlin";
    const std::string too_deep = std::string(200, 'x') + "/../Europe/Berlin";
    very_long += "Europe/Berlin";
    const struct {
        zone_settings settings;
        int hour;
        std::size_t opened;
        const char* why;
    } rows[] = {
        {{shrinks.c_str(), nullptr}, 13, 1, "a path that fits"},
        {{very_long.c_str(), nullptr}, 12, 0, "a path too long for the system"},
        {{very_long.c_str(), nullptr, nullptr, nullptr}, 13, 0, "no folder: the table"},
        {{too_deep.c_str(), nullptr}, 12, 1, "a part longer than any zone name's"},
    };
    for (const auto& r : rows) {
        asked.clear();
        std::tm out{};
        ASSERT_TRUE(local_time(noon, r.settings, fake_read, out)) << r.why;
        EXPECT_EQ(out.tm_hour, r.hour) << r.why;
        EXPECT_EQ(asked.size(), r.opened) << r.why;
    }
}

// TZ unset, where /etc/localtime is missing: a link that leads into a
// zoneinfo folder that is not there (an image without tzdata whose
// Dockerfile linked it, or systemd's relative link) names its zone. The
// link is read only then: a system zone that exists, damaged or not, is
// read as it is.
TEST_F(tz_lookup, a_dangling_system_zone_link_names_its_zone) {
    const struct {
        const char* target; // null: no link
        bool exists;        // /etc/localtime opens
        int hour;
        bool link_read;
        const char* why;
    } rows[] = {
        {"../usr/share/zoneinfo/Europe/Berlin", false, 13, true, "relative, as systemd writes it"},
        {"/usr/share/zoneinfo/Europe/Berlin", false, 13, true, "absolute, as ln -s makes it"},
        {"/usr/share/zoneinfo/posix/Australia/Sydney", false, 23, true, "posix/"},
        {"zoneinfo/./Asia/Kolkata", false, 17, true, "any zoneinfo folder"},
        {"/usr/share/zoneinfo/right/Europe/Berlin", false, 12, true, "right/: UTC"},
        {"/usr/share/zoneinfo/Europe/Berln", false, 12, true, "no such zone"},
        {"/usr/share/Europe/Berlin", false, 12, true, "no zoneinfo folder"},
        {"Europe/Berlin", false, 12, true, "a bare name"},
        {"/usr/share/zoneinfo/../Europe/Berlin", false, 12, true, "out of the folder"},
        {nullptr, false, 12, true, "no link either"},
        {"/usr/share/zoneinfo/Europe/Berlin", true, 21, false, "the link leads to a zone"},
    };
    for (const auto& r : rows) {
        files.erase("/etc/localtime");
        links.clear();
        if (r.exists)
            files["/etc/localtime"] = fixed_zone(9 * 3600);
        if (r.target != nullptr)
            links["/etc/localtime"] = r.target;
        asked.clear();
        links_asked.clear();
        zone_settings settings{nullptr, nullptr};
        settings.read_link = fake_read_link;
        std::tm out{};
        ASSERT_TRUE(local_time(noon, settings, fake_read, out)) << r.why;
        EXPECT_EQ(out.tm_hour, r.hour) << r.why;
        EXPECT_EQ(asked, std::vector<std::string>{"/etc/localtime"}) << r.why;
        const std::vector<std::string> link = {"/etc/localtime"};
        EXPECT_EQ(links_asked, r.link_read ? link : std::vector<std::string>{}) << r.why;
    }
    // A damaged or unreadable system zone is no missing one.
    links["/etc/localtime"] = "/usr/share/zoneinfo/Europe/Berlin";
    files["/etc/localtime"] = "not a zone file";
    zone_settings settings{nullptr, nullptr};
    settings.read_link = fake_read_link;
    links_asked.clear();
    std::tm out{};
    ASSERT_TRUE(local_time(noon, settings, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "damaged";
    files.erase("/etc/localtime");
    unreadable.insert("/etc/localtime");
    ASSERT_TRUE(local_time(noon, settings, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "unreadable";
    EXPECT_TRUE(links_asked.empty());
    // Without a link reader, as on a platform with no links, or elsewhere
    // than the system zone, a link is never read.
    unreadable.clear();
    links_asked.clear();
    ASSERT_TRUE(local_time(noon, {nullptr, nullptr}, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "no link reader";
    links["/usr/share/zoneinfo/Mine"] = "/usr/share/zoneinfo/Europe/Berlin";
    settings.tz = "Mine";
    ASSERT_TRUE(local_time(noon, settings, fake_read, out));
    EXPECT_EQ(out.tm_hour, 12) << "a name's link";
    EXPECT_TRUE(links_asked.empty());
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
