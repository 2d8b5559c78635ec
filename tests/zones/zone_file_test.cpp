#include "zone_file.hpp"

#include "tzif_builder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using quorvel::testing::tzif;
using quorvel::testing::tzif_type;
using quorvel::tz::read_zone;
using quorvel::tz::zone_data;
using quorvel::tz::zone_fault;
using quorvel::tz::zone_local_time;

const auto* as_bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

zone_fault fault_of(const std::string& file) {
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
    if (read_zone(as_bytes(file), file.size(), zone) != zone_fault::none ||
        !zone_local_time(zone, instant, out))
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

TEST(zone_file, transitions_types_and_footer) {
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

TEST(zone_file, an_empty_footer_keeps_the_last_type) {
    // The format's way of saying nothing is known after the table.
    tzif file = new_york();
    file.footer = "";
    expect_wall(at(file.bytes(), 1815634800), {2027, 7, 15, 2, 0, 0, 0}, "empty footer");
    // A footer of any length is read in place: a long quoted name.
    file.footer = "<" + std::string(300, 'A') + ">5<" + std::string(300, 'B') + ">,M3.2.0,M11.1.0";
    expect_wall(at(file.bytes(), 1815634800), {2027, 7, 15, 3, 0, 0, 1}, "a long footer");
}

TEST(zone_file, a_footer_missing_or_damaged_is_refused) {
    tzif unterminated = new_york();
    unterminated.has_footer = false;
    const std::string data = unterminated.bytes();
    const std::string rule = "EST5EDT,M3.2.0,M11.1.0";
    tzif short_name = new_york();
    short_name.footer = "XT5"; // zic writes this for X%sT with an empty letter
    tzif bad_rule = new_york();
    bad_rule.footer = "EST5EDT,M3.2.0";
    const struct {
        std::string bytes;
        zone_fault why;
    } rows[] = {
        {data, zone_fault::no_footer},
        {data + "EST5\n", zone_fault::no_footer},
        {data + "\n", zone_fault::unterminated_footer},
        {data + "\n" + rule, zone_fault::unterminated_footer},
        {data + "\n" + rule + "\n\n", zone_fault::trailing_bytes},
        {data + "\n" + rule + "\nCET-1\n", zone_fault::trailing_bytes},
        {data + "\n" + rule + "\n" + std::string(1000, '\0'), zone_fault::trailing_bytes},
        {short_name.bytes(), zone_fault::bad_footer},
        {bad_rule.bytes(), zone_fault::bad_footer},
        {data + "\n" + rule + " \n", zone_fault::none},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fault_of(row.bytes), row.why) << row.bytes.substr(data.size());
    // A newline just past the file's end is not the footer's: the reader
    // must stop at the size it was given.
    const std::string cut = data + "\n" + rule;
    const std::string followed = cut + "\n";
    zone_data zone;
    EXPECT_EQ(read_zone(as_bytes(followed), cut.size(), zone), zone_fault::unterminated_footer);
}

TEST(zone_file, before_any_transition_the_first_standard_type) {
    // glibc shows the first type that is standard time, for a file without
    // transitions whatever its footer says, and before the first one; a
    // file with only daylight types shows type 0.
    const tzif_type daylight{-32400, true, 0};
    const tzif_type standard{-36000, false, 0};
    const tzif_type other{-3600, false, 0};
    const struct {
        std::vector<tzif_type> types;
        const char* footer;
        std::int64_t instant;
        wall want;
    } rows[] = {
        {{standard}, "<+0530>-5:30", 0, {1969, 12, 31, 14, 0, 0, 0}},
        {{standard}, "EST5EDT,M3.2.0,M11.1.0", spring, {2026, 3, 7, 21, 0, 0, 0}},
        {{standard}, "", 0, {1969, 12, 31, 14, 0, 0, 0}},
        {{daylight, standard, other}, "", 0, {1969, 12, 31, 14, 0, 0, 0}},
        {{daylight, daylight, other}, "XXX1", 0, {1969, 12, 31, 23, 0, 0, 0}},
        {{daylight}, "", 0, {1969, 12, 31, 15, 0, 0, 1}},
    };
    for (const auto& row : rows) {
        tzif file;
        file.types = row.types;
        file.footer = row.footer;
        expect_wall(at(file.bytes(), row.instant), row.want, row.footer);
    }
}

TEST(zone_file, first_transition_in_the_future) {
    // A zone compiled for a change to come keeps its first standard type
    // until then, even when it lists a daylight type first (zic writes that
    // for a zone that starts in daylight time and later leaves it).
    tzif file;
    file.types = {{3600, false, 0}, {7200, false, 0}};
    file.times = {4102444800}; // 2100-01-01
    file.indices = {1};
    file.footer = "XXX-2";
    expect_wall(at(file.bytes(), 4102444799), {2100, 1, 1, 0, 59, 59, 0}, "before");
    expect_wall(at(file.bytes(), 4102444800), {2100, 1, 1, 2, 0, 0, 0}, "from then on");
    tzif daylight_first;
    daylight_first.types = {{10800, true, 0}, {3600, false, 4}};
    daylight_first.names = std::string("XDT\0XST\0", 8);
    daylight_first.times = {10413792000}; // 2300-01-01
    daylight_first.indices = {1};
    daylight_first.footer = "XST-1";
    expect_wall(at(daylight_first.bytes(), 0), {1970, 1, 1, 1, 0, 0, 0}, "XST before");
    expect_wall(at(daylight_first.bytes(), 10413792000), {2300, 1, 1, 1, 0, 0, 0}, "XST after");
}

TEST(zone_file, version_one_and_the_sixty_four_bit_block) {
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

TEST(zone_file, bytes_read_big_endian_whatever_the_host) {
    // Every byte of an instant past 2^32 and of a negative offset counts.
    tzif file;
    file.types = {{0, false, 0}, {-45296, true, 0}}; // -12:34:56
    file.times = {0x1'0203'0405};
    file.indices = {1};
    file.footer = "";
    expect_wall(at(file.bytes(), 0x1'0203'0405), {2107, 3, 4, 9, 27, 49, 1}, "after");
    expect_wall(at(file.bytes(), 0x1'0203'0404), {2107, 3, 4, 22, 2, 44, 0}, "before");
}

TEST(zone_file, leap_seconds_as_the_system_shows_them) {
    // A clock that counts leap seconds: 78796800 is the first inserted one
    // (1972-06-30 23:59:60), 94694401 the second; 126230402 takes one
    // away again.
    tzif file;
    file.types = {{-18000, false, 0}};
    file.leaps = {{78796800, 1}, {94694401, 2}, {126230402, 1}};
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
        // A deleted second is skipped, never shown as 60.
        {126230401, {1973, 12, 31, 18, 59, 59, 0}, "before the deleted one"},
        {126230402, {1973, 12, 31, 19, 0, 1, 0}, "the deleted second"},
        {1800000000, {2027, 1, 15, 2, 59, 59, 0}, "long after"},
    };
    for (const row& r : rows)
        expect_wall(at(file.bytes(), r.instant), r.want, r.why);
}

TEST(zone_file, a_leap_table_that_starts_part_way_through) {
    // Version 4 may drop the early records, so the first correction need
    // not be 1: here 27, then a second taken away. Only a correction above
    // the one before it is an inserted second.
    tzif file;
    file.version = '4';
    file.types = {{0, false, 0}};
    file.leaps = {{1483228826, 27}, {1600000026, 26}};
    file.footer = "";
    expect_wall(at(file.bytes(), 1483228826), {2016, 12, 31, 23, 59, 60, 0}, "27 inserted");
    expect_wall(at(file.bytes(), 1600000025), {2020, 9, 13, 12, 26, 38, 0}, "before");
    expect_wall(at(file.bytes(), 1600000026), {2020, 9, 13, 12, 26, 40, 0}, "one taken away");
}

TEST(zone_file, a_last_record_that_repeats_the_correction_marks_the_expiry_only) {
    // Version 4 may end the leap table with a record whose correction is
    // the one before it: the table's expiry date, where no second is
    // inserted (1798761600 is 2027-01-01 00:00 UTC).
    tzif file;
    file.version = '4';
    file.types = {{0, false, 0}};
    file.leaps = {{1483228826, 27}, {1798761627, 27}};
    file.footer = "";
    expect_wall(at(file.bytes(), 1798761626), {2026, 12, 31, 23, 59, 59, 0}, "before");
    expect_wall(at(file.bytes(), 1798761627), {2027, 1, 1, 0, 0, 0, 0}, "the expiry");
    expect_wall(at(file.bytes(), 1798761628), {2027, 1, 1, 0, 0, 1, 0}, "after");
}

TEST(zone_file, inserted_seconds_at_offsets_of_odd_seconds) {
    // The inserted second repeats the local second before it, one on, as
    // glibc shows it: the clock never runs backwards, whatever the offset.
    const std::int64_t leap = 1483228800;
    const struct {
        std::int32_t offset;
        std::int64_t instant;
        int hour, minute, second;
    } rows[] = {
        {1830, leap - 1, 0, 30, 29},  {1830, leap, 0, 30, 30},      {1830, leap + 1, 0, 30, 30},
        {1830, leap + 2, 0, 30, 31},  {-89999, leap - 1, 23, 0, 0}, {-89999, leap, 23, 0, 1},
        {-89999, leap + 1, 23, 0, 1}, {0, leap - 1, 23, 59, 59},    {0, leap, 23, 59, 60},
        {0, leap + 1, 0, 0, 0},
    };
    for (const auto& row : rows) {
        tzif file;
        file.types = {{row.offset, false, 0}};
        file.leaps = {{leap, 1}};
        file.footer = "";
        const wall got = at(file.bytes(), row.instant);
        EXPECT_EQ(got.hour * 3600 + got.minute * 60 + got.second,
                  row.hour * 3600 + row.minute * 60 + row.second)
            << row.offset << " at " << row.instant;
    }
}

TEST(zone_file, back_to_back_inserted_seconds_stay_within_sixty) {
    // glibc counts up to second 61 here; a wall clock has no such second.
    tzif file;
    file.types = {{0, false, 0}};
    file.leaps = {{1483228800, 1}, {1483228801, 2}};
    file.footer = "";
    expect_wall(at(file.bytes(), 1483228799), {2016, 12, 31, 23, 59, 59, 0}, "before");
    expect_wall(at(file.bytes(), 1483228800), {2016, 12, 31, 23, 59, 60, 0}, "first");
    expect_wall(at(file.bytes(), 1483228801), {2016, 12, 31, 23, 59, 60, 0}, "second");
    expect_wall(at(file.bytes(), 1483228802), {2017, 1, 1, 0, 0, 0, 0}, "after");
}

TEST(zone_file, the_footer_runs_on_the_clock_without_leap_seconds) {
    // Past the last transition the footer's changes fall at the corrected
    // instant: with 27 leap seconds, New York's spring change of 2027 comes
    // 27 seconds later on this clock.
    tzif file = new_york();
    file.leaps = {{78796800, 27}};
    const std::int64_t change = 1805007600; // 2027-03-14 07:00 UTC
    expect_wall(at(file.bytes(), change + 26), {2027, 3, 14, 1, 59, 59, 0}, "still standard");
    expect_wall(at(file.bytes(), change + 27), {2027, 3, 14, 3, 0, 0, 1}, "daylight");
}

TEST(zone_file, instants_beyond_the_calendar_fail_safely) {
    tzif utc_zone;
    utc_zone.footer = "UTC0";
    const std::int64_t widest = std::int64_t{1} << 55;
    for (const tzif& file : {new_york(), utc_zone}) {
        const std::string bytes = file.bytes();
        zone_data zone;
        ASSERT_EQ(read_zone(as_bytes(bytes), bytes.size(), zone), zone_fault::none);
        std::tm out{};
        for (const std::int64_t instant : {INT64_MAX, INT64_MIN, widest + 1, -widest - 1})
            EXPECT_FALSE(zone_local_time(zone, instant, out)) << instant;
        for (const std::int64_t instant : {widest - 86400, -widest + 86400})
            EXPECT_TRUE(zone_local_time(zone, instant, out)) << instant;
    }
    // The edges themselves convert where the offset keeps them in range.
    const std::string bytes = utc_zone.bytes();
    std::tm out{};
    zone_data zone;
    ASSERT_EQ(read_zone(as_bytes(bytes), bytes.size(), zone), zone_fault::none);
    EXPECT_TRUE(zone_local_time(zone, widest, out));
    EXPECT_TRUE(zone_local_time(zone, -widest, out));
}

// Overwrites the 4-byte count at `offset` (from the start of the file).
std::string with_count(std::string file, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    return file;
}

TEST(zone_file, every_truncation_is_refused) {
    const std::string file = new_york().bytes();
    ASSERT_EQ(fault_of(file), zone_fault::none);
    // Cut anywhere, the file is refused, never overread (the sanitize preset
    // checks the last).
    for (std::size_t size = 0; size < file.size(); ++size)
        EXPECT_NE(fault_of(file.substr(0, size)), zone_fault::none) << "cut to " << size;
    EXPECT_EQ(fault_of(file.substr(0, 43)), zone_fault::no_magic) << "a header cut short";
    EXPECT_EQ(fault_of(file.substr(0, 44)), zone_fault::truncated) << "no data";
}

// The second header follows the 44-byte header and the 32-bit block of
// New York: 3 times of 4 bytes and their 3 indices, 3 types of 6 bytes, 12
// characters, 3 standard and 3 UT flags.
constexpr std::size_t second_header = 44 + 15 + 18 + 12 + 6;

// The counts in either header: UT flags at 20, standard flags 24, leaps
// 28, times 32, types 36, characters 40. Both headers are changed, and the
// 32-bit block keeps its length, so that only the 64-bit data tells.
std::string with_counts(std::size_t field, std::uint32_t value) {
    return with_count(with_count(new_york().bytes(), field, value), second_header + field, value);
}

TEST(zone_file, damage_of_every_kind_is_refused_for_its_reason) {
    const std::string good = new_york().bytes();
    tzif bad_index = new_york();
    bad_index.indices = {1, 3, 1};
    tzif bad_flag = new_york();
    std::string flag_bytes = bad_flag.bytes();
    // The third type's daylight flag: after the header, 3 times of 8 bytes
    // and their indices, two types, and the third's 4-byte offset.
    flag_bytes[second_header + 44 + 27 + 12 + 4] = 2;
    tzif name_at_end = new_york();
    name_at_end.types[1].name_index = 12;
    tzif name_past_end = new_york();
    name_past_end.types[1].name_index = 200;
    tzif repeated = new_york();
    repeated.times = {-2717650800, spring, spring};
    tzif unsorted = new_york();
    unsorted.times = {-2717650800, autumn, spring};
    tzif first_after = new_york();
    first_after.times = {autumn + 1, spring, autumn};
    tzif version_one = new_york();
    version_one.version = '\0';
    const struct {
        std::string bytes;
        zone_fault why;
    } rows[] = {
        {"TZig" + good.substr(4), zone_fault::no_magic},
        {good.substr(0, second_header) + "TZxf" + good.substr(second_header + 4),
         zone_fault::no_magic},
        {with_count(good, 36, 0), zone_fault::no_types},
        {with_count(good, second_header + 36, 0), zone_fault::no_types},
        {with_count(good, 40, 0), zone_fault::no_characters},
        {with_count(good, second_header + 40, 0), zone_fault::no_characters},
        {with_counts(20, 4), zone_fault::flag_counts},
        {with_counts(24, 4), zone_fault::flag_counts},
        {with_count(good, 32, 0xffffffff), zone_fault::truncated},
        {with_count(good, 28, 0x40000000), zone_fault::truncated},
        {with_count(good, second_header + 32, 0xffffffff), zone_fault::truncated},
        {with_count(good, second_header + 40, 1000), zone_fault::truncated},
        {flag_bytes, zone_fault::bad_daylight_flag},
        {name_at_end.bytes(), zone_fault::bad_designation},
        {name_past_end.bytes(), zone_fault::bad_designation},
        {bad_index.bytes(), zone_fault::bad_type_index},
        {repeated.bytes(), zone_fault::unsorted},
        {unsorted.bytes(), zone_fault::unsorted},
        {first_after.bytes(), zone_fault::unsorted},
        {version_one.bytes() + "\n", zone_fault::trailing_bytes},
        {version_one.bytes(), zone_fault::none},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fault_of(row.bytes), row.why) << static_cast<int>(row.why);
}

TEST(zone_file, flag_counts_up_to_the_type_count_are_read) {
    // The format wants 0 or the type count; glibc takes any count up to it,
    // and so does `date`.
    for (const std::size_t count : {0U, 1U, 2U, 3U}) {
        tzif file = new_york();
        file.standard_flags = count;
        file.ut_flags = 3 - count;
        expect_wall(at(file.bytes(), spring), {2026, 3, 8, 3, 0, 0, 1}, std::to_string(count));
    }
}

} // namespace
