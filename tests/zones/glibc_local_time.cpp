// glibc's localtime_r, in a process of its own: the oracle test starts one
// for each TZ value whose reading it asks, because glibc keeps what it read
// from one tzset to the next and, for some broken values, falls back on it.
//
// Reads instants (seconds since the epoch) from standard input, one a line,
// under the TZ and TZDIR it was started with, and writes for each a line
// "year month day hour minute second weekday yearday isdst" (the fields of
// struct tm, year and month as written on a calendar), or "-" where
// localtime_r fails.
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main() {
    tzset();
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const std::time_t t = static_cast<std::time_t>(std::strtoll(line, nullptr, 10));
        std::tm out{};
        if (localtime_r(&t, &out) == nullptr) {
            std::puts("-");
            continue;
        }
        std::printf("%lld %d %d %d %d %d %d %d %d\n", out.tm_year + 1900LL, out.tm_mon + 1,
                    out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec, out.tm_wday, out.tm_yday,
                    out.tm_isdst);
    }
    return std::ferror(stdout) != 0 ? 1 : 0;
}
