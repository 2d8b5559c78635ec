#pragma once

// The system's zone database as the oracle tests walk it: its folder, its
// zone files, a sample of them, and the transitions zdump lists for each,
// on the clock a right/ zone counts leap seconds in.
#include "child_process.hpp"
#include "local_fields.hpp"

#include "local_time.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::oracle {

inline std::string zone_folder() {
    const char* tzdir = std::getenv("TZDIR");
    return tzdir != nullptr && *tzdir != '\0' ? tzdir : quorvel::tz::system_zone_folder;
}

// zdump lives in /usr/sbin on some systems, which is not on every user's
// PATH.
inline std::vector<std::string> zdump_environment() {
    const char* path = std::getenv("PATH");
    return {"LC_ALL=C",
            std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin"};
}

inline bool zdump_runs() {
    const scratch_folder folder;
    std::ofstream(folder.path() + "/none").flush();
    return run_program({"zdump", "UTC"}, zdump_environment(), folder.path() + "/none").has_value();
}

// zdump's standard output for `zone` from 1900 to 2100.
inline std::string run_zdump(const std::string& zone) {
    const scratch_folder folder;
    std::ofstream(folder.path() + "/none").flush();
    return run_program({"zdump", "-v", "-c", "1900,2100", zone}, zdump_environment(),
                       folder.path() + "/none")
        .value_or("");
}

// "Sun Mar 31 06:59:59 1918 UT" as POSIX seconds; `leap` when the second
// is 60, which counts as the second after :59.
inline bool parse_ut(std::istringstream& line, std::int64_t& seconds, bool& leap) {
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    std::string weekday;
    std::string month;
    std::string ut;
    int day = 0;
    long long year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char colon = 0;
    char colon_too = 0;
    if (!(line >> weekday >> month >> day >> hour >> colon >> minute >> colon_too >> second >>
          year >> ut) ||
        ut != "UT" || colon != ':' || colon_too != ':')
        return false;
    const auto at = months.find(month);
    if (at == std::string::npos)
        return false;
    seconds = utc_instant(year, static_cast<int>(at / 3) + 1, day, hour, minute, second);
    leap = second == 60;
    return true;
}

// The UT instants zdump -v lists for a zone from 1900 to 2100.
inline std::vector<std::pair<std::int64_t, bool>> zdump_instants(const std::string& zone) {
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

  private:
    std::vector<std::int64_t> after_leap_;
};

inline bool is_zone_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    return file.read(magic, 4) && std::string(magic, 4) == "TZif";
}

// Every zone file under the folder, by the name TZ gives it. "localtime"
// is whatever the machine is set to, and left out.
inline std::vector<std::string> database_zones(const std::string& folder) {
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

inline std::vector<std::string> chosen_zones(const std::vector<std::string>& all) {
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

} // namespace quorvel::oracle
