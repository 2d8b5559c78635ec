// The built-in zone table: its lookup refuses damage with a reason and never
// reads outside the table; every name of it is found; and it gives, from the
// start of its release year to 2400, the local time glibc gives with the
// machine's zone file of that name. The table compared is one made from the
// machine's database by the command docs/building.md gives; when the
// machine has the committed table's release, the two must be the same
// bytes, and when not, the test says that the committed table is older and
// does not fail.
#include "local_time.hpp"
#include "zone_table.hpp"

#include "../hardening/calendar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

using quorvel::tz::find_table_zone;
using quorvel::tz::zone_data;
using quorvel::tz::zone_fault;

bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

#define NEED(condition, what)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (in_ci())                                                                           \
                FAIL() << (what) << " (CI=true: every tool must be there)";                        \
            GTEST_SKIP() << (what);                                                                \
        }                                                                                          \
    } while (false)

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
constexpr std::size_t entries_at = names_at + 3 * 4;
constexpr std::size_t name_pool_at = entries_at + 2 * 2;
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
        {"a daylight flag of 2", with(summer + 3 + 2 * 9 + 6 + 4, {0x02}), "Test/Summer",
         zone_fault::bad_daylight_flag},
        {"a change's type past the types", with(summer + 3 + 2 * 8 + 1, {0x02}), "Test/Summer",
         zone_fault::bad_type_index},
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

TEST(zone_table, names_the_release_it_was_made_from) {
    const std::string bytes = made_table{}.bytes();
    const std::vector<unsigned char> table(bytes.begin(), bytes.end());
    EXPECT_STREQ(quorvel::tz::zone_table_version(table.data(), table.size()).text, "2026f");
    EXPECT_STREQ(quorvel::tz::zone_table_version(table.data(), table.size() - 1).text, "")
        << "a table shorter than its header names no release";
}

// --- The committed table and the machine's database ---------------------------

constexpr std::int64_t day_seconds = 86400;

struct fields {
    int year, month, day, hour, minute, second, weekday, yearday, isdst;
    auto tied() const {
        return std::tie(year, month, day, hour, minute, second, weekday, yearday, isdst);
    }
    bool operator==(const fields& other) const { return tied() == other.tied(); }
};

fields fields_of(const std::tm& t) {
    return {t.tm_year, t.tm_mon,  t.tm_mday, t.tm_hour, t.tm_min,
            t.tm_sec,  t.tm_wday, t.tm_yday, t.tm_isdst};
}

std::string show(const fields& f) {
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wday %d yday %d isdst %d",
                  f.year + 1900, f.month + 1, f.day, f.hour, f.minute, f.second, f.weekday,
                  f.yearday, f.isdst);
    return text;
}

std::string zone_folder() {
    const char* tzdir = std::getenv("TZDIR");
    return tzdir != nullptr && *tzdir != '\0' ? tzdir : quorvel::tz::system_zone_folder;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of a table, read from its bytes by the layout alone.
std::vector<std::string> names_of(const std::string& table) {
    const auto at_16 = [&table](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(table[at])) << 8 |
               static_cast<unsigned char>(table[at + 1]);
    };
    const unsigned count = at_16(0);
    const std::size_t pool = 16 + count * 4 + at_16(2) * 2;
    std::vector<std::string> names;
    for (unsigned i = 0; i < count; ++i)
        names.emplace_back(table.c_str() + pool + at_16(16 + i * 4));
    return names;
}

// The command docs/building.md gives for refreshing the table.
std::string documented_command() {
    const std::string page = read_bytes(QUORVEL_SOURCE_DIR "/docs/building.md");
    const std::size_t start = page.find("\npython3 tools/make-zone-table.py ");
    if (start == std::string::npos)
        return "";
    return page.substr(start + 1, page.find('\n', start + 1) - start - 1);
}

// Replaces the first `from` in `text` with `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? "" : text.replace(at, from.size(), to);
}

// What the documented command makes from `folder`: the source file, and
// the table's bytes alone (--binary), or empty texts when it fails.
struct made_by_script {
    std::string source;
    std::string table;
};

made_by_script made_from(const std::string& folder) {
    char pattern[] = "/tmp/quorvel-zone-table-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return {};
    const std::string out = pattern;
    std::string command = replaced(documented_command(), "/usr/share/zoneinfo", "'" + folder + "'");
    command = replaced(command, "src/zone_table_data.cpp", "'" + out + "/source.cpp'");
    command = "cd '" QUORVEL_SOURCE_DIR "' && " + command + " --binary '" + out + "/table'";
    made_by_script made;
    if (std::system(command.c_str()) == 0)
        made = {read_bytes(out + "/source.cpp"), read_bytes(out + "/table")};
    std::filesystem::remove_all(out);
    return made;
}

bool python_runs() {
    return std::system("python3 -c '' 2>/dev/null") == 0;
}

// Sets TZ for glibc, and puts back what was there.
class glibc_zone {
  public:
    explicit glibc_zone(const std::string& tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("TZ", tz.c_str(), 1);
        tzset();
    }
    ~glibc_zone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    glibc_zone(const glibc_zone&) = delete;
    glibc_zone& operator=(const glibc_zone&) = delete;

  private:
    bool had_ = false;
    std::string old_;
};

// The instants a name is compared at: each change of its file from `from`
// until 2038, a second either side, and random ones until 2400.
std::vector<std::int64_t> instants_for(const std::string& file, std::int64_t from,
                                       std::mt19937_64& random) {
    using quorvel::hardening::days_from_civil;
    const std::int64_t until_2038 = days_from_civil({2038, 1, 1}) * day_seconds;
    const std::int64_t until_2400 = days_from_civil({2400, 1, 1}) * day_seconds;
    std::vector<std::int64_t> instants{from};
    zone_data zone;
    const std::vector<unsigned char> bytes(file.begin(), file.end());
    if (quorvel::tz::read_zone(bytes.data(), bytes.size(), zone) == zone_fault::none) {
        for (std::uint32_t i = 0; i < zone.time_count; ++i) {
            std::int64_t change = 0;
            for (unsigned b = 0; b < zone.width; ++b)
                change = change << 8 | zone.times[i * zone.width + b];
            if (zone.width == 4)
                change = static_cast<std::int32_t>(change);
            if (change >= from && change < until_2038)
                instants.insert(instants.end(), {change - 1, change, change + 1});
        }
    }
    std::uniform_int_distribution<std::int64_t> later(from, until_2400);
    for (int i = 0; i < 40; ++i)
        instants.push_back(later(random));
    return instants;
}

TEST(zone_table, every_name_answers_as_the_machines_zone_file) {
    const std::string folder = zone_folder();
    NEED(std::filesystem::exists(folder + "/tzdata.zi"),
         "no zone database with its tzdata.zi under " + folder + " (Debian package: tzdata)");
    NEED(python_runs(), "python3 does not run (Debian package: python3)");
    ASSERT_FALSE(documented_command().empty()) << "docs/building.md gives no command";
    const made_by_script script = made_from(folder);
    const std::string& made = script.table;
    ASSERT_FALSE(made.empty() || script.source.empty())
        << "the command of docs/building.md made no table from " << folder << ": "
        << documented_command();
    const std::string committed(reinterpret_cast<const char*>(quorvel::tz::builtin_zone_table),
                                quorvel::tz::builtin_zone_table_size);
    const std::string made_version = made.substr(8, 8).c_str();
    const std::string committed_version =
        quorvel::tz::zone_table_version(quorvel::tz::builtin_zone_table,
                                        quorvel::tz::builtin_zone_table_size)
            .text;
    if (made_version == committed_version) {
        EXPECT_TRUE(made == committed) << "the built-in table is not what the script makes "
                                          "from tzdata "
                                       << made_version;
        EXPECT_TRUE(script.source == read_bytes(QUORVEL_SOURCE_DIR "/src/zone_table_data.cpp"))
            << "src/zone_table_data.cpp is not what the documented command makes";
    } else {
        std::printf("note: the built-in zone table is tzdata %s, this machine's database %s; "
                    "a table made from the machine's database is compared instead\n",
                    committed_version.c_str(), made_version.c_str());
        RecordProperty("built_in_table_is_older", committed_version + " < " + made_version);
    }
    const std::vector<unsigned char> table(made.begin(), made.end());
    const std::int64_t from =
        quorvel::hardening::days_from_civil({std::stoi(made_version.substr(0, 4)), 1, 1}) *
        day_seconds;
    std::mt19937_64 random(20261213);
    const std::vector<std::string> names = names_of(made);
    ASSERT_GT(names.size(), 500U) << "the table holds too few names";
    int failures = 0;
    for (const std::string& name : names) {
        zone_data zone;
        ASSERT_EQ(find_table_zone(table.data(), table.size(), name.c_str(), zone), zone_fault::none)
            << name;
        const std::string path = folder + "/" + name;
        const glibc_zone glibc(path);
        for (const std::int64_t instant : instants_for(read_bytes(path), from, random)) {
            std::tm ours{};
            std::tm theirs{};
            const auto t = static_cast<std::time_t>(instant);
            ASSERT_TRUE(quorvel::tz::zone_local_time(zone, instant, ours)) << name;
            ASSERT_NE(localtime_r(&t, &theirs), nullptr) << name;
            if (!(fields_of(ours) == fields_of(theirs)) && ++failures <= 10)
                ADD_FAILURE() << name << " at " << instant << ": table " << show(fields_of(ours))
                              << ", glibc " << show(fields_of(theirs));
        }
    }
    EXPECT_EQ(failures, 0);
}

// The committed table holds every name it lists, each with a valid entry,
// whatever the machine holds.
TEST(zone_table, the_committed_table_is_whole) {
    const std::string committed(reinterpret_cast<const char*>(quorvel::tz::builtin_zone_table),
                                quorvel::tz::builtin_zone_table_size);
    const std::vector<std::string> names = names_of(committed);
    EXPECT_GT(names.size(), 500U);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& name : names) {
        EXPECT_EQ(look_up(committed, name.c_str()), zone_fault::none) << name;
        EXPECT_EQ(look_up(committed, (name + "x").c_str()), zone_fault::not_in_table) << name;
    }
    for (const char* name : {"Europe/Berlin", "America/New_York", "US/Eastern", "Asia/Kolkata",
                             "UTC", "Etc/GMT+5", "EST5EDT", "Universal"})
        EXPECT_EQ(look_up(committed, name), zone_fault::none) << name;
    for (const char* name : {"localtime", "posixrules", "right/UTC", "posix/UTC", "zone.tab",
                             "Europe", "Europe/Berln", "tzdata.zi"})
        EXPECT_EQ(look_up(committed, name), zone_fault::not_in_table) << name;
    EXPECT_EQ(std::string(quorvel::tz::zone_table_version(quorvel::tz::builtin_zone_table,
                                                          quorvel::tz::builtin_zone_table_size)
                              .text)
                  .size(),
              5U);
}

} // namespace
