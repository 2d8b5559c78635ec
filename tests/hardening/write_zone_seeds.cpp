// Writes the zone fuzzer's seed corpus: crafted zone files of each kind,
// the rule strings of the database's footers, and lookups of the built-in
// table, in the fuzzer's input format (a first byte that picks the kind).
// Usage: write_zone_seeds DIRECTORY
#include "../zones/tzif_builder.hpp"
#include "zone_table.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using quorvel::testing::tzif;

// Five crafted files from one base: leap-second records added, the version byte set to '\0' (a
// version 1 file), a default tzif with only a footer, and a footer whose daylight time spans the
// year's end.
std::vector<std::string> zone_files() {
    tzif ruled;
    // Each type is an offset in seconds, a daylight flag and an index into names: 0, 4 and 8 pick
    // "LMT", "EST" and "EDT".
    ruled.types = {{-17762, false, 0}, {-18000, false, 4}, {-14400, true, 8}};
    ruled.names = std::string("LMT\0EST\0EDT\0", 12);
    // Ascending, as read_zone requires; indices then give EST, EDT, EST.
    ruled.times = {-2717650800, 1772953200, 1793512800};
    ruled.indices = {1, 2, 1};
    ruled.footer = "EST5EDT,M3.2.0,M11.1.0";
    tzif leaps = ruled;
    leaps.leaps = {{78796800, 1}, {94694401, 2}};
    tzif old = ruled;
    old.version = '\0';
    tzif footer_only;
    footer_only.footer = "<+0530>-5:30";
    tzif southern = ruled;
    southern.footer = "AEST-10AEDT,M10.1.0,M4.1.0/3";
    return {ruled.bytes(), leaps.bytes(), old.bytes(), footer_only.bytes(), southern.bytes()};
}

const char* const rules[] = {
    "EST5EDT,M3.2.0,M11.1.0",
    "IST-1GMT0,M10.5.0,M3.5.0/1",
    "<-04>4<-03>,M9.1.6/24,M4.1.6/24",
    "EET-2EEST,M3.4.4/50,M10.4.4/50",
    "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
    "XXX3YYY,J60,J300",
    "XXX3YYY,59,300",
    "EST5EDT,0/0,J365/25",
    "XXX-5:30:15",
    "XXX5YYY",
    "XXX5YYY,M3.2.0/-167,M11.1.0/167",
    "XXX-25",
    "ab3",
};

bool write(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool complete = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked as well, since buffered bytes may fail to reach the file only at close.
    return std::fclose(file) == 0 && complete;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        static_cast<void>(std::fputs("usage: write_zone_seeds DIRECTORY\n", stderr));
        return 2;
    }
    int written = 0;
    for (const std::string& file : zone_files())
        if (!write(std::string(argv[1]) + "/zone-" + std::to_string(written++), '\0' + file))
            return 1;
    for (const char* rule : rules)
        if (!write(std::string(argv[1]) + "/rule-" + std::to_string(written++),
                   '\1' + std::string(rule)))
            return 1;
    // A lookup seed is the name, a terminator, then every byte of the built-in table; "Nowhere"
    // reaches not_in_table.
    const std::string table(reinterpret_cast<const char*>(quorvel::tz::builtin_zone_table),
                            quorvel::tz::builtin_zone_table_size);
    for (const char* name : {"Europe/Berlin", "Asia/Gaza", "Australia/Lord_Howe", "UTC", "Nowhere"})
        if (!write(std::string(argv[1]) + "/table-" + std::to_string(written++),
                   '\2' + std::string(name) + '\0' + table))
            return 1;
    return 0;
}
