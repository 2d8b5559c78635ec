// The local-time conversion against the system's C library (glibc's
// localtime_r), which `date` uses: every zone file of the system's database
// at each transition zdump lists from 1900 to 2100, a second and a minute
// either side, and a table of rule strings over whole years.
//
// A run samples the zones with a seed it prints (QUORVEL_ZONE_SEED sets it);
// QUORVEL_ZONES=all runs the whole database.
#include "local_time.hpp"
#include "zone_reader_posix.hpp"

#include "../hardening/calendar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using quorvel::hardening::civil_date;
using quorvel::hardening::days_from_civil;

struct fields {
    int year, month, day, hour, minute, second, weekday;
    bool operator==(const fields& other) const {
        return year == other.year && month == other.month && day == other.day &&
               hour == other.hour && minute == other.minute && second == other.second &&
               weekday == other.weekday;
    }
};

fields fields_of(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

std::string show(const fields& f) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wday %d", f.year, f.month,
                  f.day, f.hour, f.minute, f.second, f.weekday);
    return text;
}

// Sets TZ for the C library for the life of the object, and puts back what
// was there.
class glibc_zone {
  public:
    explicit glibc_zone(const std::string& tz) {
        if (const char* old = std::getenv("TZ"))
            saved_ = old, had_ = true;
        setenv("TZ", tz.c_str(), 1);
        tzset();
    }
    ~glibc_zone() {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    glibc_zone(const glibc_zone&) = delete;
    glibc_zone& operator=(const glibc_zone&) = delete;

  private:
    std::string saved_;
    bool had_ = false;
};

std::string zone_folder() {
    const char* tzdir = std::getenv("TZDIR");
    return tzdir != nullptr && *tzdir != '\0' ? tzdir : quorvel::tz::system_zone_folder;
}

// Empty when they agree, else the zone, the instant and both answers.
std::string compare(const std::string& tz, std::int64_t instant) {
    const std::time_t t = instant;
    std::tm theirs{};
    if (localtime_r(&t, &theirs) == nullptr)
        return {};
    std::tm ours{};
    const char* tzdir = std::getenv("TZDIR");
    if (!quorvel::tz::local_time(instant, {tz.c_str(), tzdir}, quorvel::platform::read_file_start,
                                 ours))
        return "TZ=" + tz + " at " + std::to_string(instant) + ": ours failed, glibc " +
               show(fields_of(theirs));
    if (fields_of(ours) == fields_of(theirs))
        return {};
    return "TZ=" + tz + " at " + std::to_string(instant) + ": ours " + show(fields_of(ours)) +
           ", glibc " + show(fields_of(theirs));
}

// zdump's standard output for `zone`, run without a shell; empty when it
// cannot run.
std::string run_zdump(const std::string& zone) {
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "zdump";
    std::string verbose = "-v";
    std::string cut = "-c";
    std::string years = "1900,2100";
    std::string zone_argument = zone;
    char* argv[] = {program.data(), verbose.data(),       cut.data(),
                    years.data(),   zone_argument.data(), nullptr};
    pid_t child = 0;
    const bool started = posix_spawnp(&child, "zdump", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string output;
    char chunk[4096];
    ssize_t got = 0;
    while (started && (got = read(ends[0], chunk, sizeof chunk)) > 0)
        output.append(chunk, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    if (started)
        waitpid(child, &status, 0);
    return output;
}

// "Sun Mar 31 06:59:59 1918 UT" as POSIX seconds; `leap` when the second
// is 60, which counts as the second after :59.
bool parse_ut(std::istringstream& line, std::int64_t& seconds, bool& leap) {
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    std::string weekday;
    std::string month;
    std::string ut;
    int day = 0;
    long long year = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    char colon = 0;
    char colon_too = 0;
    if (!(line >> weekday >> month >> day >> hour >> colon >> minute >> colon_too >> second >>
          year >> ut) ||
        ut != "UT" || colon != ':' || colon_too != ':')
        return false;
    const auto at = months.find(month);
    if (at == std::string::npos)
        return false;
    const int month_number = static_cast<int>(at / 3) + 1;
    seconds = days_from_civil(civil_date{year, month_number, day}) * 86400 + hour * 3600 +
              minute * 60 + second;
    leap = second == 60;
    return true;
}

// The UT instants zdump -v lists for a zone from 1900 to 2100.
std::vector<std::pair<std::int64_t, bool>> zdump_instants(const std::string& zone) {
    std::vector<std::pair<std::int64_t, bool>> instants;
    std::istringstream output(run_zdump(zone));
    std::string text;
    while (std::getline(output, text)) {
        std::istringstream line(text);
        std::string name;
        line >> name;
        std::int64_t seconds = 0;
        bool leap = false;
        if (parse_ut(line, seconds, leap))
            instants.emplace_back(seconds, leap);
    }
    return instants;
}

// A right/ zone counts leap seconds in its clock: the UT zdump shows is
// moved by the leap seconds before it, as zdump lists them for right/UTC.
class leap_table {
  public:
    leap_table() {
        for (const auto& [seconds, leap] : zdump_instants(zone_folder() + "/right/UTC"))
            if (leap)
                after_leap_.push_back(seconds);
    }
    std::int64_t to_clock(std::int64_t ut, bool leap) const {
        const auto before = leap ? std::lower_bound(after_leap_.begin(), after_leap_.end(), ut)
                                 : std::upper_bound(after_leap_.begin(), after_leap_.end(), ut);
        return ut + (before - after_leap_.begin()) - (leap ? 1 : 0);
    }
    bool empty() const { return after_leap_.empty(); }

  private:
    std::vector<std::int64_t> after_leap_;
};

bool is_zone_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    return file.read(magic, 4) && std::string(magic, 4) == "TZif";
}

// Every zone file under the folder, by the name TZ gives it. "localtime"
// is whatever the machine is set to, and left out.
std::vector<std::string> database_zones(const std::string& folder) {
    std::vector<std::string> zones;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_regular_file() && name != "localtime" && is_zone_file(entry.path()))
            zones.push_back(name);
    }
    std::sort(zones.begin(), zones.end());
    return zones;
}

std::vector<std::string> chosen_zones(const std::vector<std::string>& all) {
    const char* which = std::getenv("QUORVEL_ZONES");
    if (which != nullptr && std::string(which) == "all")
        return all;
    const char* seed_text = std::getenv("QUORVEL_ZONE_SEED");
    const unsigned seed =
        seed_text != nullptr ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 14;
    std::printf("zones sampled with QUORVEL_ZONE_SEED=%u; QUORVEL_ZONES=all runs all %zu\n", seed,
                all.size());
    std::vector<std::string> sample;
    std::sample(all.begin(), all.end(), std::back_inserter(sample), 150, std::mt19937(seed));
    return sample;
}

TEST(OracleTest, EveryZoneAtEachTransition) {
    const std::string folder = zone_folder();
    const std::vector<std::string> all = database_zones(folder);
    if (all.empty() || run_zdump("UTC").empty())
        GTEST_SKIP() << "no zone database under " << folder << " or no zdump";
    const leap_table leaps;
    int failures = 0;
    size_t instants = 0;
    for (const std::string& zone : chosen_zones(all)) {
        const bool counts_leaps = zone.rfind("right/", 0) == 0;
        const glibc_zone glibc(zone);
        std::string path = folder;
        path += '/';
        path += zone;
        for (const auto& [ut, leap] : zdump_instants(path)) {
            const std::int64_t at = counts_leaps ? leaps.to_clock(ut, leap) : ut;
            for (const std::int64_t step : {-60, -1, 0, 1, 60}) {
                ++instants;
                const std::string difference = compare(zone, at + step);
                if (!difference.empty() && ++failures <= 20)
                    ADD_FAILURE() << difference;
            }
        }
    }
    std::printf("%zu instants compared\n", instants);
    EXPECT_EQ(failures, 0);
}

// Rule strings that glibc reads as POSIX says (it applies the rules of the
// UTC year, which loses daylight saving that runs over the turn of the year
// for the hours between the two new years: those rules are tested against
// fixed answers in posix_tz_test.cpp); each over two whole years
// (one a leap year) every 20 minutes, which meets each change within 20
// minutes and both sides of every midnight.
TEST(OracleTest, RuleStringsOverWholeYears) {
    const char* const rules[] = {
        // The forms the database's footers use: north and south, negative
        // daylight saving, changes at 24:00 and beyond, odd minutes.
        "EST5EDT,M3.2.0,M11.1.0",
        "CET-1CEST,M3.5.0,M10.5.0/3",
        "AEST-10AEDT,M10.1.0,M4.1.0/3",
        "IST-1GMT0,M10.5.0,M3.5.0/1",
        "<-03>3<-02>,M3.2.0,M11.1.0",
        "EET-2EEST,M3.4.4/50,M10.4.4/50",
        "EET-2EEST,M4.5.5/0,M10.5.4/24",
        "<-04>4<-03>,M9.1.6/24,M4.1.6/24",
        "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
        "NST3:30NDT,M3.2.0,M11.1.0",
        "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",
        // Julian days with and without February 29, and their edges.
        "XXX3YYY,J60,J300",
        "XXX3YYY,59,300",
        "XXX3YYY,J2/0,J364/23",
        "XXX3YYY,1/0,364/20",
        // Day 5 is the last such weekday of the month, in a month with four.
        "XXX3YYY,M2.5.0,M10.5.6",
        // Change times far from the day, both ways.
        "XXX5YYY,M3.2.0/-167,M11.1.0/167",
        "XXX5YYY,M3.2.0/+1:30:15,M11.1.0/1:2",
        // An explicit daylight offset, and offsets in every written form.
        "XXX5YYY4,M3.2.0,M11.1.0",
        "XXX-5:30:15",
        "XXX+0:45",
        "<+0530>-5:30",
        "<A-B+1>-1",
        // glibc caps an hour field at 24 and a minute or second at 59.
        "XXX-25",
        "XXX+99",
        "XXX-0:99:99",
        // Not rule strings: UTC.
        "ab3",
        "<AB>-5",
        "X1X5",
        "XXX",
    };
    for (const char* rule : rules) {
        const glibc_zone glibc(rule);
        int failures = 0;
        for (const long long year : {2026LL, 2028LL}) {
            const std::int64_t from = days_from_civil(civil_date{year, 1, 1}) * 86400 - 86400;
            for (std::int64_t t = from; t < from + std::int64_t{368} * 86400; t += 1200) {
                const std::string difference = compare(rule, t);
                if (!difference.empty() && ++failures <= 5)
                    ADD_FAILURE() << difference;
            }
        }
    }
}

} // namespace
