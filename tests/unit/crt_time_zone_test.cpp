#include "crt_time_zone.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

TEST(is_crt_time_zone, accepts_the_runtimes_own_form) {
    const std::vector<std::string> accepted = {
        "IST-5:30",
        "XXX-5:30:15",
        "XXX+5:30:15",
        "XXX+12:00:00",
        "XXX-0:00:05",
        "UTC0",
        "EST5",
        "EST5EDT",
        "PST8PDT",
        "abc-1:2:3",
        "IST-05:30",
        "XXX-5:30EDT",
        "EST5EDTX",
        "XXX-24",
        "XXX+24:00:00",
        "XXX-23:59:59",
        // Letters at both ends of the alphabet, in either case, in both names.
        "AST4",
        "NZT-12",
        "nzt-12",
        "ZZZ0",
        "aaa+1",
        "zAz-1",
        "EST5AZZ",
        "EST5azz",
        "EST5ZZa",
        // Digits at both ends, in every place of the offset.
        "EST0",
        "EST9",
        "EST09",
        "EST19:09:09",
        "EST0:59:00",
        "EST1:00:59",
        // Names alone, read as offset 0, which is right for these two only.
        "UTC",
        "GMT",
    };
    for (const auto& tz : accepted)
        EXPECT_TRUE(is_crt_time_zone(tz.c_str())) << tz;
}

TEST(is_crt_time_zone, rejects_what_the_runtime_would_misread) {
    const std::vector<std::string> rejected = {
        "",
        // Zone names, as MSYS2 and Cygwin shells export them.
        "Europe/Berlin", ":Europe/Berlin", "America/St_Johns",
        // Other names alone: the runtime would take them as UTC.
        "CET", "EST", "utc", "UTCX",
        // Names of other lengths: the runtime takes exactly three characters.
        "CEST-2", "CE-1", "X-1",
        // POSIX rules and offsets the runtime ignores.
        "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "EST5EDT4", "<+0530>-5:30",
        // Incomplete or malformed offsets.
        "XXX", "XXX-", "XXX+-5", "XXX--5", "XXX-123", "XXX-5:", "XXX-5:3:", "XXX-5:60",
        "XXX-5:30:60", "XXX-5:30:15:00", "XXX-5:123", "XXX 5", "XXX- 5", "XX1-5", "1XX-5", "XXX-5 ",
        "XXX-5\t", "XXX-5:30\n",
        // Offsets beyond 24 hours, which the runtime alone would honour.
        "XXX-25", "XXX99", "XXX-24:00:01", "XXX+24:30",
        // The characters just outside the letters, in the name and in the
        // daylight name: @ [ ` {.
        "@ST-5", "[ST5", "`ST5", "{ST5", "E@T5", "ES[5", "ES`5", "ES{5", "EST5@DT", "EST5E[T",
        "EST5ED`", "EST5ED{", "EST5EDT@",
        // The characters just outside the digits, in each place of the
        // offset: / and :.
        "EST/", "EST:", "EST/5", "EST:5", "EST1/", "EST1:", "EST5:/0", "EST5:0/",
        "EST5:0:", "EST5:00:/0", "EST5:00:0/", "EST5:/", "EST1:0:/",
        // A daylight name of fewer than three letters.
        "EST5E", "EST5ED", "EST5ED1",
        // Non-ASCII lookalikes, in UTF-8, that a best-fit mapping would pass.
        "\xEF\xBC\xA9\xEF\xBC\xB3\xEF\xBC\xB4-5:30", // fullwidth IST
        "IST-\xEF\xBC\x95:30",                       // fullwidth 5
        std::string("IST\xE2\x88\x92") + "5:30",     // minus sign
        std::string("IST-5\xE2\x88\xB6") + "30",     // ratio sign
    };
    for (const auto& tz : rejected)
        EXPECT_FALSE(is_crt_time_zone(tz.c_str())) << tz;
}

} // namespace
} // namespace quorvel
