// The built-in zone table's lookup on tables made here: each name found with
// its entry, and damage refused with its reason, never read outside the
// table. zone_table_oracle_test.cpp holds the committed table to the
// machine's database.
#include "zone_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

using quorvel::tz::find_table_zone;
using quorvel::tz::zone_data;
using quorvel::tz::zone_fault;

// --- Tables made here ---------------------------------------------------------

void put_8(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xff);
}

void put_16(std::string& out, unsigned value) {
    put_8(out, value >> 8);
    put_8(out, value);
}

void put_32(std::string& out, std::uint32_t value) {
    put_16(out, value >> 16);
    put_16(out, value & 0xffff);
}

// 1 January 2026, 00:00 at UTC+14.
constexpr std::uint32_t table_start = 1767175200;

struct table_entry {
    std::vector<std::pair<std::int32_t, int>> types;   // offset, daylight flag
    std::vector<std::pair<std::int32_t, int>> changes; // seconds from the start, type
    std::string footer;

    std::string bytes() const {
        std::string out;
        put_8(out, static_cast<unsigned>(types.size()));
        put_8(out, static_cast<unsigned>(changes.size()));
        for (const auto& change : changes)
            put_32(out, static_cast<std::uint32_t>(change.first));
        for (const auto& change : changes)
            put_8(out, static_cast<unsigned>(change.second));
        for (const auto& type : types) {
            put_32(out, static_cast<std::uint32_t>(type.first));
            put_8(out, static_cast<unsigned>(type.second));
            put_8(out, 0);
        }
        return out + footer;
    }
};

// Where each part of a made table begins.
struct table_offsets {
    std::size_t folders, names, entries, folder_text, name_text, entry_pool;
    std::vector<std::size_t> entry_starts; // in the table
};

// A table laid out as tools/make-zone-table.py lays it out; the names are
// given in its order: by folder (up to the last '/'), then by the rest.
struct made_table {
    std::vector<std::pair<std::string, unsigned>> names; // name, entry number
    std::vector<table_entry> entries;
    std::string version = "2026f";
    std::uint32_t start = table_start;

    static std::pair<std::string, std::string> split(const std::string& name) {
        const std::size_t slash = name.rfind('/');
        return slash == std::string::npos ? std::pair<std::string, std::string>{"", name}
                                          : std::pair<std::string, std::string>{
                                                name.substr(0, slash + 1), name.substr(slash + 1)};
    }

    std::string bytes() const {
        std::string folder_records;
        std::string folder_text;
        std::string name_records;
        std::string name_text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto [folder, rest] = split(names[i].first);
            name_text += rest;
            put_16(name_records, static_cast<unsigned>(name_text.size()));
            put_8(name_records, names[i].second);
            if (i + 1 == names.size() || split(names[i + 1].first).first != folder) {
                folder_text += folder;
                put_16(folder_records, static_cast<unsigned>(folder_text.size()));
                put_16(folder_records, static_cast<unsigned>(i + 1));
            }
        }
        std::string entry_records;
        std::string entry_pool;
        for (const table_entry& entry : entries) {
            entry_pool += entry.bytes();
            put_16(entry_records, static_cast<unsigned>(entry_pool.size()));
        }
        std::string out = version + std::string(8 - version.size(), '\0');
        put_32(out, start);
        put_16(out, static_cast<unsigned>(folder_records.size() / 4));
        put_16(out, static_cast<unsigned>(names.size()));
        put_16(out, static_cast<unsigned>(entries.size()));
        put_16(out, static_cast<unsigned>(folder_text.size()));
        put_16(out, static_cast<unsigned>(name_text.size()));
        put_16(out, static_cast<unsigned>(entry_pool.size()));
        return out + folder_records + name_records + entry_records + folder_text + name_text +
               entry_pool;
    }

    table_offsets offsets() const {
        const std::string all = bytes();
        table_offsets at{};
        const auto count = [&all](std::size_t from) {
            return static_cast<std::size_t>(static_cast<unsigned char>(all[from])) << 8 |
                   static_cast<unsigned char>(all[from + 1]);
        };
        at.folders = 24;
        at.names = at.folders + count(12) * 4;
        at.entries = at.names + count(14) * 3;
        at.folder_text = at.entries + count(16) * 2;
        at.name_text = at.folder_text + count(18);
        at.entry_pool = at.name_text + count(20);
        std::size_t entry_at = at.entry_pool;
        for (const table_entry& entry : entries) {
            at.entry_starts.push_back(entry_at);
            entry_at += entry.bytes().size();
        }
        return at;
    }
};

// 2026-03-29 01:00 UTC, when Central Europe's summer time begins, and
// 2026-06-01 00:00 UTC, from the table's start.
constexpr std::int32_t summer_begins = 1774746000 - table_start;
constexpr std::int32_t announced_change = 1780272000 - table_start;

// Three zones under six names, in three folders: one that changes in 2026
// and then follows its footer, one without changes of its own, and one
// whose announced change its footer does not give.
made_table small_table() {
    made_table table;
    table.names = {{"Plain", 1},       {"Test/Announced", 2}, {"Test/Fixed", 1},
                   {"Test/Summer", 0}, {"Test/Winter", 0},    {"Test/Deeper/Zone", 0}};
    table.entries = {
        {{{3600, 0}, {7200, 1}}, {{0, 0}, {summer_begins, 1}}, "CET-1CEST,M3.5.0,M10.5.0/3"},
        {{{-4 * 3600, 0}}, {}, ""},
        {{{2 * 3600, 0}, {5 * 3600, 0}}, {{0, 0}, {announced_change, 1}}, "<+05>-5"},
    };
    return table;
}

zone_fault look_up(const std::string& table, const char* name) {
    // An exact copy in a buffer of its own, so that the sanitizers see a read
    // past the table's end.
    const std::vector<unsigned char> bytes(table.begin(), table.end());
    zone_data zone;
    return find_table_zone(bytes.data(), bytes.size(), name, zone);
}

TEST(zone_table, finds_each_name_and_its_entry) {
    const std::string bytes = small_table().bytes();
    const std::vector<unsigned char> table(bytes.begin(), bytes.end());
    const struct {
        const char* name;
        std::int64_t instant;
        int hour;
    } rows[] = {
        // 2026-11-15 12:00 UTC: winter again by the footer, where the last
        // change would keep summer time (14).
        {"Test/Summer", 1794744000, 13},
        {"Test/Winter", 1768478400, 13}, // 2026-01-15 12:00 UTC, the first change
        // Either side of the second change, counted from the table's start.
        {"Test/Summer", 1774745999, 1},
        {"Test/Summer", 1774746000, 3},
        {"Test/Deeper/Zone", 1782907200, 14}, // 2026-07-01 12:00 UTC
        // 2026-03-01 12:00 UTC, before the announced change, which the
        // footer (UTC+5, 17) does not give; then after it.
        {"Test/Announced", 1772366400, 14},
        {"Test/Announced", 1782907200, 17},
        {"Test/Fixed", 1782907200, 8},
        {"Plain", 1782907200, 8},
    };
    for (const auto& row : rows) {
        zone_data zone;
        ASSERT_EQ(find_table_zone(table.data(), table.size(), row.name, zone), zone_fault::none)
            << row.name;
        std::tm out{};
        ASSERT_TRUE(quorvel::tz::zone_local_time(zone, row.instant, out)) << row.name;
        EXPECT_EQ(out.tm_hour, row.hour) << row.name << " at " << row.instant;
    }
    for (const char* name : {"",
                             "A",
                             "Test",
                             "Test/",
                             "Test/Fixe",
                             "Test/Fixedx",
                             "Test/Spring",
                             "Test/Winters",
                             "Test/summer",
                             "test/Fixed",
                             "Zulu",
                             "/Plain",
                             "Plain/",
                             "Test//Fixed",
                             "Test/Deeper",
                             "Test/Deeper/",
                             "Deeper/Zone",
                             "Test/Zone",
                             "Test/Deeper/Zone/x",
                             "Test/Deeper/Plain"})
        EXPECT_EQ(look_up(bytes, name), zone_fault::not_in_table) << '"' << name << '"';
}

// Each kind of damage is refused for its own reason, before anything
// outside the table is read.
TEST(zone_table, damage_of_every_kind_is_refused_for_its_reason) {
    struct row {
        const char* why;
        std::string table;
        const char* name;
        zone_fault fault;
    };
    const made_table small = small_table();
    const std::string good = small.bytes();
    const table_offsets at = small.offsets();
    const auto with = [&good](std::size_t where, std::initializer_list<unsigned> bytes) {
        std::string damaged = good;
        for (const unsigned byte : bytes)
            damaged[where++] = static_cast<char>(byte);
        return damaged;
    };
    const auto high = [](std::size_t value) { return static_cast<unsigned>(value >> 8); };
    const auto low = [](std::size_t value) { return static_cast<unsigned>(value & 0xff); };
    const std::size_t pool_size = good.size() - at.entry_pool;
    const std::size_t name_text_size = at.entry_pool - at.name_text;
    const std::size_t folder_text_size = at.name_text - at.folder_text;
    // The records of Test/Fixed and Test/Summer, the third and fourth
    // names, and of Test/Deeper/Zone, the last; of Test/ and Test/Deeper/,
    // the second and third folders; of Test/Fixed's entry, the second.
    const std::size_t fixed_name = at.names + std::size_t{2} * 3;
    const std::size_t summer_name = at.names + std::size_t{3} * 3;
    const std::size_t last_name = at.names + std::size_t{5} * 3;
    const std::size_t test_folder = at.folders + 4;
    const std::size_t deeper_folder = at.folders + 8;
    const std::size_t fixed_entry = at.entries + 2;
    const std::size_t fixed_end = at.entry_starts[2] - at.entry_pool;
    const std::size_t summer = at.entry_starts[0];
    const auto entry_damage = [&small](auto change) {
        made_table table = small;
        change(table.entries[0]);
        return table.bytes();
    };
    const row rows[] = {
        {"whole", good, "Test/Summer", zone_fault::none},
        {"an entry exactly as long as its counts need", good, "Test/Fixed", zone_fault::none},
        {"shorter than its header", good.substr(0, 23), "Test/Summer", zone_fault::truncated},
        {"one byte short", good.substr(0, good.size() - 1), "Test/Summer", zone_fault::truncated},
        {"a folder count past the end", with(12, {0x01, 0x00}), "Test/Summer",
         zone_fault::truncated},
        {"a name count past the end", with(14, {0x01, 0x00}), "Test/Summer", zone_fault::truncated},
        {"an entry count past the end", with(16, {0x01, 0x00}), "Test/Summer",
         zone_fault::truncated},
        {"a name text past the end", with(20, {0xff, 0xff}), "Test/Summer", zone_fault::truncated},
        {"an entry pool past the end", with(22, {0xff, 0xff}), "Test/Summer",
         zone_fault::truncated},
        {"a folder name past the folder text",
         with(deeper_folder, {high(folder_text_size + 1), low(folder_text_size + 1)}),
         "Test/Deeper/Zone", zone_fault::bad_name},
        {"a folder name that ends before it starts", with(deeper_folder, {0x00, 0x00}),
         "Test/Deeper/Zone", zone_fault::bad_name},
        {"a folder's names past the name records", with(test_folder + 2, {0x00, 0x07}),
         "Test/Summer", zone_fault::bad_name},
        {"a folder's names that end before they start", with(test_folder + 2, {0x00, 0x00}),
         "Test/Summer", zone_fault::bad_name},
        {"a name past the name text",
         with(last_name, {high(name_text_size + 1), low(name_text_size + 1)}), "Test/Deeper/Zone",
         zone_fault::bad_name},
        {"a name that ends before it starts", with(summer_name, {0x00, 0x00}), "Test/Summer",
         zone_fault::bad_name},
        {"an entry number at the entry count", with(fixed_name + 2, {0x03}), "Test/Fixed",
         zone_fault::bad_entry_number},
        {"an entry past the pool", with(fixed_entry, {high(pool_size + 1), low(pool_size + 1)}),
         "Test/Fixed", zone_fault::bad_entry},
        {"an entry that ends before it starts", with(fixed_entry, {0x00, 0x00}), "Test/Fixed",
         zone_fault::bad_entry},
        {"an entry of one byte", with(at.entries, {high(fixed_end - 1), low(fixed_end - 1)}),
         "Test/Fixed", zone_fault::bad_entry},
        {"an entry one byte shorter than its counts need",
         with(fixed_entry, {high(fixed_end - 1), low(fixed_end - 1)}), "Test/Fixed",
         zone_fault::bad_entry},
        {"counts that need more than the entry", with(summer + 1, {0x09}), "Test/Summer",
         zone_fault::bad_entry},
        {"a type count of 0", entry_damage([](table_entry& e) {
             e.types.clear();
             e.changes.clear();
         }),
         "Test/Summer", zone_fault::no_types},
        {"a daylight flag of 2", with(summer + 2 + std::size_t{2} * 5 + 6 + 4, {0x02}),
         "Test/Summer", zone_fault::bad_daylight_flag},
        {"a type with a name", with(summer + 2 + std::size_t{2} * 5 + 5, {0x01}), "Test/Summer",
         zone_fault::bad_designation},
        {"a change's type past the types", with(summer + 2 + std::size_t{2} * 4 + 1, {0x02}),
         "Test/Summer", zone_fault::bad_type_index},
        {"changes out of order",
         entry_damage([](table_entry& e) { std::swap(e.changes[0].first, e.changes[1].first); }),
         "Test/Summer", zone_fault::unsorted},
        {"a repeated change",
         entry_damage([](table_entry& e) { e.changes[1].first = e.changes[0].first; }),
         "Test/Summer", zone_fault::unsorted},
        {"a footer that is no rule",
         entry_damage([](table_entry& e) { e.footer = "CET-1CEST,M3.5.0"; }), "Test/Summer",
         zone_fault::bad_footer},
        // Damage elsewhere is not seen by a lookup that does not pass it.
        {"another entry damaged", with(summer + 1, {0x09}), "Test/Fixed", zone_fault::none},
        {"a header and nothing more", made_table{}.bytes(), "Test/Summer",
         zone_fault::not_in_table},
    };
    for (const row& r : rows)
        EXPECT_EQ(look_up(r.table, r.name), r.fault) << r.why;
}

// An entry number equal to the entry count names the two bytes after the
// entry records, the start of the folder text. Here they read as 0x0101,
// the end of a valid entry placed in the pool beyond the one counted, so
// only the count check refuses it.
TEST(zone_table, an_entry_number_at_the_count_is_refused) {
    made_table table;
    table.names = {{"\x01\x01/Zone", 1}};
    table.entries = {{{{0, 0}}, {}, std::string(234, 'x')}};
    const table_entry uncounted{{{3600, 0}}, {}, "<+01>-1"};
    ASSERT_EQ(table.entries[0].bytes().size() + uncounted.bytes().size(), 0x0101U);
    std::string bytes = table.bytes() + uncounted.bytes();
    bytes[22] = 0x01;
    bytes[23] = 0x01;
    EXPECT_EQ(look_up(bytes, "\x01\x01/Zone"), zone_fault::bad_entry_number);
}

TEST(zone_table, names_the_release_it_was_made_from) {
    const std::string bytes = made_table{}.bytes();
    const std::vector<unsigned char> table(bytes.begin(), bytes.end());
    EXPECT_STREQ(quorvel::tz::zone_table_version(table.data(), table.size()).text, "2026f");
    EXPECT_STREQ(quorvel::tz::zone_table_version(table.data(), table.size() - 1).text, "")
        << "a table shorter than its header names no release";
}

} // namespace
