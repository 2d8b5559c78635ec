// The built-in zone table's lookup on tables made here: each name found with
// its entry, and damage refused with its reason, never read outside the
// table. zone_table_oracle_test.cpp holds the committed table to the
// machine's database.
#include "zone_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using quorvel::tz::find_table_zone;
using quorvel::tz::zone_data;
using quorvel::tz::zone_fault;

// --- Tables made here ---------------------------------------------------------

void put_16(std::string& out, unsigned value) {
    out += static_cast<char>(value >> 8 & 0xff);
    out += static_cast<char>(value & 0xff);
}

void put_32(std::string& out, std::uint32_t value) {
    put_16(out, value >> 16);
    put_16(out, value & 0xffff);
}

void put_64(std::string& out, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    put_32(out, static_cast<std::uint32_t>(bits >> 32));
    put_32(out, static_cast<std::uint32_t>(bits));
}

struct table_entry {
    std::vector<std::pair<std::int32_t, int>> types;   // offset, daylight flag
    std::vector<std::pair<std::int64_t, int>> changes; // instant, type
    std::string footer;

    std::string bytes() const {
        std::string out;
        out += static_cast<char>(types.size());
        out += static_cast<char>(changes.size());
        out += static_cast<char>(footer.size());
        for (const auto& change : changes)
            put_64(out, change.first);
        for (const auto& change : changes)
            out += static_cast<char>(change.second);
        for (const auto& type : types) {
            put_32(out, static_cast<std::uint32_t>(type.first));
            out += static_cast<char>(type.second);
            out += '\0';
        }
        return out + footer;
    }
};

// A table laid out as tools/make-zone-table.py lays it out; the names are
// given in byte order.
struct made_table {
    std::vector<std::pair<std::string, unsigned>> names; // name, entry number
    std::vector<table_entry> entries;
    std::string version = "2026f";

    std::string bytes() const {
        std::string name_pool;
        std::string name_records;
        for (const auto& [name, entry] : names) {
            put_16(name_records, static_cast<unsigned>(name_pool.size()));
            put_16(name_records, entry);
            name_pool += name + '\0';
        }
        std::string entry_pool;
        std::string entry_records;
        for (const table_entry& entry : entries) {
            put_16(entry_records, static_cast<unsigned>(entry_pool.size()));
            entry_pool += entry.bytes();
        }
        std::string out;
        put_16(out, static_cast<unsigned>(names.size()));
        put_16(out, static_cast<unsigned>(entries.size()));
        put_16(out, static_cast<unsigned>(name_pool.size()));
        put_16(out, static_cast<unsigned>(entry_pool.size()));
        out += version + std::string(8 - version.size(), '\0');
        return out + name_records + entry_records + name_pool + entry_pool;
    }
};

// Two zones under three names: one that changes in 2026 and then follows
// its footer, one without changes of its own.
made_table small_table() {
    made_table table;
    table.names = {{"Test/Fixed", 1}, {"Test/Summer", 0}, {"Test/Winter", 0}};
    table.entries = {
        {{{3600, 0}, {7200, 1}}, {{1767225600, 0}, {1774746000, 1}}, "CET-1CEST,M3.5.0,M10.5.0/3"},
        {{{-4 * 3600, 0}}, {{1767225600, 0}}, "<-04>4"},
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

// The offsets of the parts of small_table's bytes.
constexpr std::size_t names_at = 16;
constexpr std::size_t entries_at = names_at + std::size_t{3} * 4;
constexpr std::size_t name_pool_at = entries_at + std::size_t{2} * 2;
const std::size_t entry_pool_at = name_pool_at + std::strlen("Test/Fixed Test/Summer Test/Winter ");

TEST(zone_table, finds_each_name_and_its_entry) {
    const std::string bytes = small_table().bytes();
    const std::vector<unsigned char> table(bytes.begin(), bytes.end());
    const struct {
        const char* name;
        std::int64_t instant;
        int hour;
    } rows[] = {
        {"Test/Summer", 1782907200, 14}, // 2026-07-01 12:00 UTC, from the footer
        {"Test/Winter", 1768478400, 13}, // 2026-01-15 12:00 UTC, the first change
        {"Test/Fixed", 1782907200, 8},
    };
    for (const auto& row : rows) {
        zone_data zone;
        ASSERT_EQ(find_table_zone(table.data(), table.size(), row.name, zone), zone_fault::none)
            << row.name;
        std::tm out{};
        ASSERT_TRUE(quorvel::tz::zone_local_time(zone, row.instant, out)) << row.name;
        EXPECT_EQ(out.tm_hour, row.hour) << row.name;
    }
    for (const char* name : {"", "A", "Test", "Test/", "Test/Fixe", "Test/Fixedx", "Test/Spring",
                             "Test/Winters", "Test/summer", "Zulu"})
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
    const std::string good = small_table().bytes();
    const auto with = [&good](std::size_t at, std::initializer_list<unsigned char> bytes) {
        std::string damaged = good;
        for (const unsigned char byte : bytes)
            damaged[at++] = static_cast<char>(byte);
        return damaged;
    };
    const std::size_t summer = entry_pool_at;
    const std::size_t fixed = summer + small_table().entries[0].bytes().size();
    const std::size_t pool_end = good.size() - entry_pool_at;
    const auto high = [](std::size_t value) { return static_cast<unsigned char>(value >> 8); };
    const auto low = [](std::size_t value) { return static_cast<unsigned char>(value); };
    const std::string header_only = made_table{}.bytes();
    // One name, whose terminator the name pool's size leaves out.
    made_table one_name = small_table();
    one_name.names = {{"Test/Summer", 0}};
    std::string unterminated = one_name.bytes();
    unterminated[5] = static_cast<char>(unterminated[5] - 1);
    made_table entry_cases = small_table();
    const auto entry_damage = [&entry_cases](auto change) {
        made_table table = entry_cases;
        change(table.entries[0]);
        return table.bytes();
    };
    const row rows[] = {
        {"whole", good, "Test/Summer", zone_fault::none},
        {"shorter than its header", good.substr(0, 15), "Test/Summer", zone_fault::truncated},
        {"one byte short", good.substr(0, good.size() - 1), "Test/Summer", zone_fault::truncated},
        {"a name count past the end", with(0, {0x01, 0x00}), "Test/Summer", zone_fault::truncated},
        {"a name pool past the end", with(4, {0xff, 0xff}), "Test/Summer", zone_fault::truncated},
        {"a name offset past the pool", with(names_at + 4, {0x00, 0x23}), "Test/Summer",
         zone_fault::bad_name},
        {"a name without its terminator", unterminated, "Test/Summer", zone_fault::bad_name},
        {"an entry number past the entries", with(names_at + 6, {0x00, 0x02}), "Test/Summer",
         zone_fault::bad_entry},
        {"an entry offset past the pool", with(entries_at, {0x10, 0x00}), "Test/Summer",
         zone_fault::bad_entry},
        {"an entry longer than the pool", with(summer + 1, {0x09}), "Test/Summer",
         zone_fault::bad_entry},
        {"a type count of 0", entry_damage([](table_entry& e) {
             e.types.clear();
             e.changes.clear();
         }),
         "Test/Summer", zone_fault::no_types},
        {"a daylight flag of 2", with(summer + 3 + std::size_t{2} * 9 + 6 + 4, {0x02}),
         "Test/Summer", zone_fault::bad_daylight_flag},
        {"a change's type past the types", with(summer + 3 + std::size_t{2} * 8 + 1, {0x02}),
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
        {"a header and nothing more", header_only, "Test/Summer", zone_fault::not_in_table},
        {"an entry that starts two bytes before the pool's end",
         with(entries_at + 2, {high(pool_end - 2), low(pool_end - 2)}), "Test/Fixed",
         zone_fault::bad_entry},
        {"the last entry's footer one byte past the pool", with(fixed + 2, {0x07}), "Test/Fixed",
         zone_fault::bad_entry},
    };
    for (const row& r : rows)
        EXPECT_EQ(look_up(r.table, r.name), r.fault) << r.why;
}

// An entry number equal to the entry count names the two bytes after the
// entry records, the start of the name pool. Here they read as 0x0101, the
// offset of a valid entry placed in the pool beyond the one counted, so
// only the count check refuses it.
TEST(zone_table, an_entry_number_at_the_count_is_refused) {
    made_table table;
    table.names = {{"\x01\x01", 1}};
    table.entries = {{{{0, 0}}, {}, std::string(248, 'x')}};
    ASSERT_EQ(table.entries[0].bytes().size(), 0x0101U);
    const table_entry uncounted{{{3600, 0}}, {{0, 0}}, "<+01>-1"};
    std::string bytes = table.bytes() + uncounted.bytes();
    const std::size_t pool = 0x0101 + uncounted.bytes().size();
    bytes[6] = static_cast<char>(pool >> 8);
    bytes[7] = static_cast<char>(pool & 0xff);
    EXPECT_EQ(look_up(bytes, "\x01\x01"), zone_fault::bad_entry);
}

TEST(zone_table, names_the_release_it_was_made_from) {
    const std::string bytes = made_table{}.bytes();
    const std::vector<unsigned char> table(bytes.begin(), bytes.end());
    EXPECT_STREQ(quorvel::tz::zone_table_version(table.data(), table.size()).text, "2026f");
    EXPECT_STREQ(quorvel::tz::zone_table_version(table.data(), table.size() - 1).text, "")
        << "a table shorter than its header names no release";
}

} // namespace
