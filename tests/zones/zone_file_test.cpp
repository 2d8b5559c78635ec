#include "zone_file.hpp"

#include "tzif_builder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using quorvel::testing::tzif;
using quorvel::tz::read_zone;
using quorvel::tz::zone_data;
using quorvel::tz::zone_local_time;

const auto* as_bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

bool readable(const std::string& file) {
    zone_data zone;
    return read_zone(as_bytes(file), file.size(), zone);
}

struct wall {
    int year, month, day, hour, minute, second, isdst;
};

// The wall clock a zone file shows at `instant`; year 0 when it failed.
wall at(const std::string& file, std::int64_t instant) {
    zone_data zone;
    std::tm out{};
    if (!read_zone(as_bytes(file), file.size(), zone) || !zone_local_time(zone, instant, out))
        return {};
    return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour,
            out.tm_min,         out.tm_sec,     out.tm_isdst};
}

void expect_wall(const wall& got, const wall& want, const std::string& label) {
    EXPECT_EQ(got.year, want.year) << label;
    EXPECT_EQ(got.month, want.month) << label;
    EXPECT_EQ(got.day, want.day) << label;
    EXPECT_EQ(got.hour, want.hour) << label;
    EXPECT_EQ(got.minute, want.minute) << label;
    EXPECT_EQ(got.second, want.second) << label;
    EXPECT_EQ(got.isdst, want.isdst) << label;
}

// 2026-03-08 07:00 UTC and 2026-11-01 06:00 UTC: New York's changes.
constexpr std::int64_t spring = 1772953200;
constexpr std::int64_t autumn = 1793512800;

// Local mean time, then New York's standard and daylight time, with the
// rule for later years in the footer.
tzif new_york() {
    tzif file;
    file.types = {{-17762, false, 0}, {-18000, false, 4}, {-14400, true, 8}};
    file.names = std::string("LMT\0EST\0EDT\0", 12);
    file.times = {-2717650800, spring, autumn};
    file.indices = {1, 2, 1};
    file.footer = "EST5EDT,M3.2.0,M11.1.0";
    return file;
}

TEST(ZoneFileTest, TransitionsTypesAndFooter) {
    const std::string file = new_york().bytes();
    struct row {
        std::int64_t instant;
        wall want;
        const char* why;
    } rows[] = {
        // Before the first transition: type 0, local mean time (-4:56:02).
        {-2717650801, {1883, 11, 18, 12, 3, 57, 0}, "last second of local mean time"},
        {-2717650800, {1883, 11, 18, 12, 0, 0, 0}, "first transition"},
        // Each side of a transition inside the table.
        {spring - 1, {2026, 3, 8, 1, 59, 59, 0}, "before the spring change"},
        {spring, {2026, 3, 8, 3, 0, 0, 1}, "at the spring change"},
        {autumn - 1, {2026, 11, 1, 1, 59, 59, 1}, "before the autumn change"},
        // From the last transition on, the footer rule.
        {autumn, {2026, 11, 1, 1, 0, 0, 0}, "the last transition"},
        {1815634800, {2027, 7, 15, 3, 0, 0, 1}, "a summer after the table"},
        {1800000000, {2027, 1, 15, 3, 0, 0, 0}, "a winter after the table"},
    };
    for (const row& r : rows)
        expect_wall(at(file, r.instant), r.want, r.why);
}

TEST(ZoneFileTest, WhatStandsInForAMissingOrBadFooter) {
    // Without a usable footer the last transition's type stays.
    for (const char* footer : {"", "ab3", "EST5EDT,M3.2.0"}) {
        tzif file = new_york();
        file.footer = footer;
        expect_wall(at(file.bytes(), 1815634800), {2027, 7, 15, 2, 0, 0, 0}, footer);
    }
    tzif unterminated = new_york();
    unterminated.has_footer = false;
    std::string bytes = unterminated.bytes() + "\nEST5EDT,M3.2.0,M11.1.0";
    expect_wall(at(bytes, 1815634800), {2027, 7, 15, 2, 0, 0, 0}, "footer without its newline");
    // A newline just past the file's end is not the footer's: the reader
    // must stop at the size it was given.
    const std::string followed = bytes + "\n";
    zone_data zone;
    std::tm out{};
    ASSERT_TRUE(read_zone(as_bytes(followed), bytes.size(), zone));
    ASSERT_TRUE(zone_local_time(zone, 1815634800, out));
    EXPECT_EQ(out.tm_hour, 2) << "a newline past the end";
}

TEST(ZoneFileTest, ZonesWithoutTransitionsKeepTypeZero) {
    // No transitions at all: type 0 for every instant, whatever the footer
    // says, as glibc (and so `date`) reads such a file.
    const struct {
        const char* footer;
        std::int64_t instant;
        wall want;
    } rows[] = {
        {"<+0530>-5:30", 0, {1969, 12, 31, 14, 0, 0, 0}},
        {"EST5EDT,M3.2.0,M11.1.0", spring, {2026, 3, 7, 21, 0, 0, 0}},
        {"", 0, {1969, 12, 31, 14, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        tzif file;
        file.types = {{-36000, false, 0}};
        file.footer = row.footer;
        expect_wall(at(file.bytes(), row.instant), row.want, row.footer);
    }
}

TEST(ZoneFileTest, FirstTransitionInTheFuture) {
    // A zone compiled for a change to come keeps type 0 until then.
    tzif file;
    file.types = {{3600, false, 0}, {7200, false, 0}};
    file.times = {4102444800}; // 2100-01-01
    file.indices = {1};
    file.footer = "XXX-2";
    expect_wall(at(file.bytes(), 4102444799), {2100, 1, 1, 0, 59, 59, 0}, "before");
    expect_wall(at(file.bytes(), 4102444800), {2100, 1, 1, 2, 0, 0, 0}, "from then on");
}

TEST(ZoneFileTest, VersionOneAndTheSixtyFourBitBlock) {
    // A version 2+ file is read from its 64-bit block: the 32-bit block
    // here says +1:00, the 64-bit one +2:00.
    tzif both;
    both.types = {{7200, false, 0}};
    both.v1_types = {{3600, false, 0}};
    both.footer = "";
    expect_wall(at(both.bytes(), 0), {1970, 1, 1, 2, 0, 0, 0}, "version 2 reads 64-bit data");
    // A version 1 file has only the 32-bit block.
    tzif old = new_york();
    old.version = '\0';
    old.times = {-2717650800, spring, autumn};
    expect_wall(at(old.bytes(), spring), {2026, 3, 8, 3, 0, 0, 1}, "version 1");
    expect_wall(at(old.bytes(), 1815634800), {2027, 7, 15, 2, 0, 0, 0}, "version 1, later");
    for (const char version : {'3', '4'}) {
        tzif newer = new_york();
        newer.version = version;
        expect_wall(at(newer.bytes(), spring), {2026, 3, 8, 3, 0, 0, 1}, "version 3 and 4");
    }
}

TEST(ZoneFileTest, BytesReadBigEndianWhateverTheHost) {
    // Every byte of an instant past 2^32 and of a negative offset counts.
    tzif file;
    file.types = {{0, false, 0}, {-45296, true, 0}}; // -12:34:56
    file.times = {0x1'0203'0405};
    file.indices = {1};
    file.footer = "";
    expect_wall(at(file.bytes(), 0x1'0203'0405), {2107, 3, 4, 9, 27, 49, 1}, "after");
    expect_wall(at(file.bytes(), 0x1'0203'0404), {2107, 3, 4, 22, 2, 44, 0}, "before");
}

TEST(ZoneFileTest, LeapSecondsAsTheSystemShowsThem) {
    // A clock that counts leap seconds: 78796800 is the first inserted one
    // (1972-06-30 23:59:60), 94694401 the second.
    tzif file;
    file.types = {{-18000, false, 0}};
    file.leaps = {{78796800, 1}, {94694401, 2}};
    file.footer = "";
    struct row {
        std::int64_t instant;
        wall want;
        const char* why;
    } rows[] = {
        {78796799, {1972, 6, 30, 18, 59, 59, 0}, "before the first"},
        {78796800, {1972, 6, 30, 18, 59, 60, 0}, "the inserted second"},
        {78796801, {1972, 6, 30, 19, 0, 0, 0}, "after it, one second corrected"},
        {94694401, {1972, 12, 31, 18, 59, 60, 0}, "the second one"},
        {94694402, {1972, 12, 31, 19, 0, 0, 0}, "two corrected"},
        {1800000000, {2027, 1, 15, 2, 59, 58, 0}, "long after"},
    };
    for (const row& r : rows)
        expect_wall(at(file.bytes(), r.instant), r.want, r.why);
}

TEST(ZoneFileTest, InstantsBeyondTheCalendarFailSafely) {
    const std::string file = new_york().bytes();
    zone_data zone;
    ASSERT_TRUE(read_zone(as_bytes(file), file.size(), zone));
    std::tm out{};
    for (const std::int64_t instant : {INT64_MAX, INT64_MIN, (std::int64_t{1} << 55) + 1})
        EXPECT_FALSE(zone_local_time(zone, instant, out)) << instant;
    EXPECT_TRUE(zone_local_time(zone, std::int64_t{1} << 50, out));
}

// Overwrites the 4-byte count at `offset` (from the start of the file).
std::string with_count(std::string file, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    return file;
}

TEST(ZoneFileTest, EveryTruncationIsMalformed) {
    const std::string file = new_york().bytes();
    ASSERT_TRUE(readable(file));
    // Cut anywhere before the footer, the file is refused, never overread
    // (the sanitize preset checks the last).
    const std::size_t data_end = file.size() - new_york().footer.size() - 2;
    for (std::size_t size = 0; size < data_end; ++size)
        EXPECT_FALSE(readable(file.substr(0, size))) << "cut to " << size;
}

TEST(ZoneFileTest, DamageOfEveryKindIsMalformed) {
    const std::string good = new_york().bytes();
    // Header fields: magic at 0, counts at 20 (UT flags), 24 (standard
    // flags), 28 (leaps), 32 (times), 36 (types), 40 (characters); the
    // second header starts after the 32-bit block.
    // The second header follows the 44-byte header and the 32-bit block:
    // 3 times of 4 bytes and their 3 indices, 3 types of 6 bytes, 12
    // characters, 3 standard and 3 UT flags.
    const std::size_t second = 44 + 15 + 18 + 12 + 6;
    struct row {
        std::string bytes;
        const char* why;
    } rows[] = {
        {"TZig" + good.substr(4), "wrong magic"},
        {good.substr(0, second) + "TZxf" + good.substr(second + 4), "second magic wrong"},
        {with_count(good, 36, 0), "no types"},
        {with_count(good, 40, 0), "no characters"},
        {with_count(good, 20, 2), "UT flags neither 0 nor the type count"},
        {with_count(good, 24, 7), "standard flags neither 0 nor the type count"},
        {with_count(good, 32, 0xffffffff), "a time count far past the end"},
        {with_count(good, 28, 0x40000000), "a leap count that would wrap 32 bits"},
        {with_count(good, second + 32, 0xffffffff), "64-bit time count past the end"},
        {with_count(good, second + 40, 1000), "character count past the end"},
    };
    for (const row& r : rows)
        EXPECT_FALSE(readable(r.bytes)) << r.why;

    tzif bad_index = new_york();
    bad_index.indices = {1, 3, 1};
    EXPECT_FALSE(readable(bad_index.bytes())) << "type index out of range";
    tzif bad_flag = new_york();
    bad_flag.types[2].is_dst = true;
    std::string flag_bytes = bad_flag.bytes();
    // The third type's daylight flag: after the header, 3 times of 8 bytes
    // and their indices, two types, and the third's 4-byte offset.
    flag_bytes[second + 44 + 27 + 12 + 4] = 2;
    EXPECT_FALSE(readable(flag_bytes)) << "daylight flag 2";
    tzif bad_name = new_york();
    bad_name.types[1].name_index = 12;
    EXPECT_FALSE(readable(bad_name.bytes())) << "name index past the characters";
}

} // namespace
