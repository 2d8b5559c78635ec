// The committed zone table against the machine's zone database: every name
// it lists has a valid entry, and a table made from the machine's database
// by the command docs/building.md gives answers, from the start of its
// release year to 2400, as glibc does with the machine's zone file of each
// name. When the machine has the committed table's release, the made table
// must be the committed one, byte for byte; when it has another release, the
// test says so and does not fail for it. A fat folder that zic makes from
// the machine's tzdata.zi gives the same table as the machine's database,
// and a slim one is refused.
#include "glibc_answers.hpp"
#include "local_fields.hpp"
#include "need_tool.hpp"
#include "zone_database.hpp"

#include "zone_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using quorvel::oracle::day_seconds;
using quorvel::oracle::fields_of;
using quorvel::oracle::show;
using quorvel::tz::find_table_zone;
using quorvel::tz::zone_data;
using quorvel::tz::zone_fault;

zone_fault look_up(const std::string& table, const char* name) {
    const std::vector<unsigned char> bytes(table.begin(), table.end());
    zone_data zone;
    return find_table_zone(bytes.data(), bytes.size(), name, zone);
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A big-endian number of `size` bytes at `at` in a table.
std::uint32_t number_at(const std::string& table, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(table.at(at + i));
    return value;
}

// The instant a table starts at, and its names, read from its bytes by the
// layout alone.
std::int64_t start_of(const std::string& table) {
    return number_at(table, 8, 4);
}

std::vector<std::string> names_of(const std::string& table) {
    const std::size_t folder_count = number_at(table, 12, 2);
    const std::size_t name_count = number_at(table, 14, 2);
    const std::size_t folders = 24;
    const std::size_t names = folders + folder_count * 4;
    const std::size_t folder_text =
        names + name_count * 3 + std::size_t{number_at(table, 16, 2)} * 2;
    const std::size_t name_text = folder_text + number_at(table, 18, 2);
    std::vector<std::string> found;
    std::size_t folder_start = 0;
    std::size_t name_start = 0;
    for (std::size_t folder = 0; folder < folder_count; ++folder) {
        const std::size_t folder_end = number_at(table, folders + folder * 4, 2);
        const std::string prefix =
            table.substr(folder_text + folder_start, folder_end - folder_start);
        for (std::size_t name = found.size(); name < number_at(table, folders + folder * 4 + 2, 2);
             ++name) {
            const std::size_t name_end = number_at(table, names + name * 3, 2);
            found.push_back(prefix + table.substr(name_text + name_start, name_end - name_start));
            name_start = name_end;
        }
        folder_start = folder_end;
    }
    return found;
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
    const quorvel::oracle::scratch_folder out;
    if (out.path().empty())
        return {};
    std::string command = replaced(documented_command(), "/usr/share/zoneinfo", "'" + folder + "'");
    command =
        replaced(command, "zone-table/zone_table_data.cpp", "'" + out.path() + "/source.cpp'");
    command += " --binary '" + out.path() + "/table'";
    // The command as a reader runs it: by sh, from the top of the sources.
    command.insert(0, "cd '" QUORVEL_SOURCE_DIR "' && ");
    if (!quorvel::oracle::run_program({"sh", "-c", command}, quorvel::oracle::zdump_environment(),
                                      "/dev/null"))
        return {};
    return {read_bytes(out.path() + "/source.cpp"), read_bytes(out.path() + "/table")};
}

bool python_runs() {
    return quorvel::oracle::run_program({"python3", "-c", ""}, quorvel::oracle::zdump_environment(),
                                        "/dev/null")
        .has_value();
}

// The instants a name is compared at: each hour of the table's first day,
// each change of its file from `from` until 2038, a second either side, and
// random ones until 2400.
std::vector<std::int64_t> instants_for(const std::string& file, std::int64_t from,
                                       std::mt19937_64& random) {
    using quorvel::hardening::days_from_civil;
    const std::int64_t until_2038 = days_from_civil({2038, 1, 1}) * day_seconds;
    const std::int64_t until_2400 = days_from_civil({2400, 1, 1}) * day_seconds;
    std::vector<std::int64_t> instants;
    for (std::int64_t hour = 0; hour <= 24; ++hour)
        instants.push_back(from + hour * quorvel::oracle::hour_seconds);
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
    const std::string folder = quorvel::oracle::zone_folder();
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
    const std::vector<unsigned char> table(made.begin(), made.end());
    const std::string made_version =
        quorvel::tz::zone_table_version(table.data(), table.size()).text;
    const std::string committed_version =
        quorvel::tz::zone_table_version(quorvel::tz::builtin_zone_table,
                                        quorvel::tz::builtin_zone_table_size)
            .text;
    if (made_version == committed_version) {
        EXPECT_TRUE(made == committed) << "the built-in table is not what the script makes "
                                          "from tzdata "
                                       << made_version;
        EXPECT_TRUE(script.source ==
                    read_bytes(QUORVEL_SOURCE_DIR "/zone-table/zone_table_data.cpp"))
            << "zone-table/zone_table_data.cpp is not what the documented command makes";
    } else {
        std::printf("note: the built-in zone table is tzdata %s, this machine's database is "
                    "another release, %s; a table made from the machine's database is compared "
                    "instead\n",
                    committed_version.c_str(), made_version.c_str());
        RecordProperty("built_in_table_release", committed_version + ", machine " + made_version);
    }
    // From 1 January of the release's year, 00:00 at UTC+14.
    const std::int64_t from = start_of(made);
    EXPECT_EQ(from,
              quorvel::hardening::days_from_civil({std::stoi(made_version.substr(0, 4)), 1, 1}) *
                      day_seconds -
                  14 * quorvel::oracle::hour_seconds);
    // Random instants, the same for a seed the run prints.
    const char* seed_text = std::getenv("QUORVEL_ZONE_SEED");
    const unsigned seed =
        seed_text != nullptr ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 14;
    std::printf("instants drawn with QUORVEL_ZONE_SEED=%u\n", seed);
    std::mt19937_64 random(seed);
    const std::vector<std::string> names = names_of(made);
    ASSERT_GT(names.size(), 500U) << "the table holds too few names";
    int failures = 0;
    for (const std::string& name : names) {
        zone_data zone;
        ASSERT_EQ(find_table_zone(table.data(), table.size(), name.c_str(), zone), zone_fault::none)
            << name;
        std::string path = folder;
        path += '/';
        path += name;
        const quorvel::oracle::glibc_zone glibc(path);
        for (const std::int64_t instant : instants_for(read_bytes(path), from, random)) {
            std::tm ours{};
            ASSERT_TRUE(quorvel::tz::zone_local_time(zone, instant, ours)) << name;
            const auto theirs = quorvel::oracle::glibc_here(instant);
            if (fields_of(ours) != theirs && ++failures <= 10)
                ADD_FAILURE() << name << " at " << instant << ": table " << show(fields_of(ours))
                              << ", glibc " << show(theirs);
        }
    }
    EXPECT_EQ(failures, 0);
}

// `command` run by sh from the top of the sources: what it writes to its
// standard output and error, then its exit status as "status N".
std::string shell_output(const std::string& command) {
    const std::string whole =
        "cd '" QUORVEL_SOURCE_DIR "' && { " + command + "; } 2>&1; echo \"status $?\"";
    return quorvel::oracle::run_program({"sh", "-c", whole}, quorvel::oracle::zdump_environment(),
                                        "/dev/null")
        .value_or("");
}

// zic writes the zones of tzdata.zi `zi` into the folder `made` in the
// form given, and the release's tzdata.zi is copied beside them.
std::string zic_command(const std::string& form, const std::string& zi, const std::string& made) {
    return "PATH=$PATH:/usr/sbin zic -b " + form + " -d '" + made + "' '" + zi + "' && cp '" + zi +
           "' '" + made + "'";
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// zic writes a folder "fat", with every change to 2037 and the 32-bit data,
// as Debian builds its package, or "slim", with the changes its footers do
// not give and the 64-bit data alone. A slim folder lacks Gaza's and
// Hebron's changes from 2073 to 2086: the script refuses it rather than
// make another table. A fat one gives the table the database gives.
TEST(zone_table, a_fat_folder_gives_the_databases_table_and_a_slim_one_is_refused) {
    const std::string folder = quorvel::oracle::zone_folder();
    const std::string zi = folder + "/tzdata.zi";
    NEED(std::filesystem::exists(zi),
         "no zone database with its tzdata.zi under " + folder + " (Debian package: tzdata)");
    NEED(python_runs(), "python3 does not run (Debian package: python3)");
    NEED(ends_with(shell_output("PATH=$PATH:/usr/sbin zic --version"), "status 0\n"),
         "zic does not run (Debian package: libc-bin)");
    const quorvel::oracle::scratch_folder out;
    ASSERT_FALSE(out.path().empty());
    for (const std::string form : {"fat", "slim"})
        EXPECT_TRUE(
            ends_with(shell_output(zic_command(form, zi, out.path() + "/" + form)), "status 0\n"))
            << "zic -b " << form;
    const auto make = [&out](const std::string& from, const std::string& table) {
        return shell_output("python3 tools/make-zone-table.py '" + from + "' --binary '" +
                            out.path() + "/" + table + "'");
    };
    ASSERT_EQ(make(folder, "database.table"), "status 0\n");
    EXPECT_EQ(make(out.path() + "/fat", "fat.table"), "status 0\n");
    const std::string database = read_bytes(out.path() + "/database.table");
    EXPECT_FALSE(database.empty());
    EXPECT_TRUE(read_bytes(out.path() + "/fat.table") == database)
        << "a fat folder that zic made from " << zi << " gives another table than " << folder;
    const std::string slim = make(out.path() + "/slim", "slim.table");
    EXPECT_TRUE(ends_with(slim, "status 1\n")) << slim;
    EXPECT_NE(slim.find("make-zone-table: "), std::string::npos) << slim;
    EXPECT_NE(slim.find("slim"), std::string::npos) << slim;
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/slim.table"));
}

// The committed table holds every name it lists, each with a valid entry,
// whatever the machine holds.
TEST(zone_table, the_committed_table_is_whole) {
    const std::string committed(reinterpret_cast<const char*>(quorvel::tz::builtin_zone_table),
                                quorvel::tz::builtin_zone_table_size);
    const std::vector<std::string> names = names_of(committed);
    EXPECT_GT(names.size(), 500U);
    // In the table's order: by folder (up to the last '/'), then by the rest.
    const auto folder_first = [](const std::string& name) {
        const std::size_t rest = name.rfind('/') + 1;
        return std::make_pair(name.substr(0, rest), name.substr(rest));
    };
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [&folder_first](const std::string& a, const std::string& b) {
                                   return folder_first(a) < folder_first(b);
                               }));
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
