// glibc's localtime_r, in a process of its own: the oracle test starts one
// for each TZ value whose reading it asks, because glibc keeps what it read
// from one tzset to the next and, for some broken values, falls back on it.
//
// Reads instants (seconds since the epoch) from standard input, one a line,
// under the TZ and TZDIR it was started with, and writes for each a line
// "year month day hour minute second weekday yearday isdst" (the fields of
// struct tm, year and month as written on a calendar), or "-" where
// localtime_r fails.
//
// With the arguments `changes FROM TO` it reads no input and writes instead
// the instants from FROM to TO where the local time changes its offset or
// its daylight flag, one a line (see local_changes.hpp).
#include "local_changes.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

std::optional<quorvel::oracle::fields> glibc_at(std::int64_t instant) {
    const auto t = static_cast<std::time_t>(instant);
    std::tm out{};
    if (localtime_r(&t, &out) == nullptr)
        return std::nullopt;
    return quorvel::oracle::fields_of(out);
}

int write_changes(const char* from, const char* to) {
    for (const std::int64_t change : quorvel::oracle::changes_between(
             glibc_at, std::strtoll(from, nullptr, 10), std::strtoll(to, nullptr, 10)))
        std::printf("%lld\n", static_cast<long long>(change));
    return std::ferror(stdout) != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    tzset();
    if (argc == 4 && std::strcmp(argv[1], "changes") == 0)
        return write_changes(argv[2], argv[3]);
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const std::optional<quorvel::oracle::fields> f = glibc_at(std::strtoll(line, nullptr, 10));
        if (!f) {
            std::puts("-");
            continue;
        }
        std::printf("%lld %d %d %d %d %d %d %d %d\n", f->year, f->month, f->day, f->hour, f->minute,
                    f->second, f->weekday, f->yearday, f->isdst);
    }
    return std::ferror(stdout) != 0 ? 1 : 0;
}
