// The local-time conversion against the system's C library (glibc's
// localtime_r), which `date` uses, field by field: every zone file of the
// system's database at each transition zdump lists from 1900 to 2100, a
// second and a minute either side; rule strings from 1901 to 2400. Where
// glibc is at fault, rule strings are held to the ordered-changes model
// (ordered_changes_model.hpp). The odd TZ and TZDIR values that the
// whole-program tests try are those of tz_values.txt, which
// listed_values_test.cpp holds.
//
// A run samples the zones with a seed it prints (QUORVEL_ZONE_SEED sets it);
// QUORVEL_ZONES=all runs the whole database.
#include "glibc_answers.hpp"
#include "local_fields.hpp"
#include "need_tool.hpp"
#include "ordered_changes_model.hpp"
#include "zone_database.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::oracle {
namespace {

TEST(oracle, every_zone_at_each_transition) {
    const std::string folder = zone_folder();
    const std::vector<std::string> all = database_zones(folder);
    NEED(!all.empty(), "no zone database under " + folder + " (Debian package: tzdata)");
    NEED(zdump_runs(), "zdump does not run (Debian package: libc-bin)");
    // The parse of zdump's lines: Berlin changes twice a year from 1980.
    ASSERT_GE(zdump_instants(folder + "/Europe/Berlin").size(), 2U * 120)
        << "zdump's output for Europe/Berlin no longer parses";
    const leap_table leaps;
    int failures = 0;
    std::size_t instants = 0;
    const std::vector<std::string> zones = chosen_zones(all);
    for (const std::string& zone : zones) {
        const bool counts_leaps = zone.rfind("right/", 0) == 0;
        const glibc_zone glibc(zone);
        std::string path = folder;
        path += '/';
        path += zone;
        for (const auto& [ut, leap] : zdump_instants(path)) {
            const std::int64_t at = counts_leaps ? leaps.to_clock(ut, leap) : ut;
            for (const std::int64_t step : {-60, -1, 0, 1, 60}) {
                ++instants;
                const std::string found =
                    difference({zone, std::nullopt}, at + step, glibc_here(at + step));
                if (!found.empty() && ++failures <= 20)
                    ADD_FAILURE() << found;
            }
        }
    }
    std::printf("%zu instants compared\n", instants);
    EXPECT_EQ(failures, 0);
    // Most zones change their offset many times from 1900 to 2100; a parse
    // that finds little has stopped reading zdump.
    EXPECT_GE(instants, 100 * zones.size());
}

// The instants a rule string is compared at in `year`: each change the
// model places in it, to the second and the minute and an hour either
// side; the hours around the UTC new year; a day in every month.
void add_year_instants(std::vector<std::int64_t>& instants, const std::optional<rule_model>& m,
                       long long year) {
    if (m)
        for (const std::int64_t change : {start_of(*m, year), end_of(*m, year)})
            for (const std::int64_t step : {-3600, -61, -60, -1, 0, 1, 60, 3600})
                instants.push_back(change + step);
    const std::int64_t new_year = utc_instant(year, 1, 1);
    for (std::int64_t hour = -28; hour <= 28; hour += 2)
        instants.push_back(new_year + hour * 3600 + 1800);
    for (int month = 1; month <= 12; ++month)
        instants.push_back(utc_instant(year, month, 15, static_cast<int>(year * 7 % 24), 31, 7));
}

// From 1901 to 2400, and every hour over two whole years near the present,
// one a leap year, which meets both sides of every midnight in any zone
// whose offset is whole hours.
std::vector<std::int64_t> rule_instants(const std::optional<rule_model>& m) {
    std::vector<std::int64_t> instants;
    for (long long year = 1901; year <= 2400; ++year)
        add_year_instants(instants, m, year);
    for (const long long year : {2026LL, 2028LL}) {
        const std::int64_t from = utc_instant(year, 1, 1) - day_seconds + 420;
        for (std::int64_t t = from; t < from + 368 * day_seconds; t += 3600)
            instants.push_back(t);
    }
    return instants;
}

struct rule_tally {
    int failures = 0;
    std::size_t with_glibc = 0, with_model = 0, excused = 0;
};

// One instant of a rule string: quorvel against the model, where there is
// one, and against glibc, but where glibc's own faults explain its answer.
void compare_rule_at(const zone_env& env, const std::optional<rule_model>& m, std::int64_t instant,
                     const std::optional<fields>& theirs, rule_tally& tally) {
    const std::optional<fields> mine = ours(env, instant);
    if (m) {
        ++tally.with_model;
        const fields expected = model_fields(*m, instant);
        if (mine != expected && ++tally.failures <= 5)
            ADD_FAILURE() << describe(env) << " at " << instant << ": ours " << show(mine)
                          << ", the model " << show(expected);
    }
    if (m && theirs && *theirs != mine && glibc_fault_excuses(*m, instant, *theirs)) {
        ++tally.excused;
        return;
    }
    ++tally.with_glibc;
    const std::string found = difference(env, instant, mine, theirs);
    if (!found.empty() && ++tally.failures <= 5)
        ADD_FAILURE() << found;
}

// Each rule string from 1901 to 2400, read by glibc in a process of its
// own: several are not valid, and glibc falls back on what it read before
// for some.
void compare_rule_strings(const std::vector<const char*>& rules,
                          const std::optional<std::string>& tzdir) {
    for (const char* rule : rules) {
        const zone_env env{rule, tzdir};
        const std::optional<rule_model> m = model_of(rule);
        const std::vector<std::int64_t> instants = rule_instants(m);
        const auto answers = glibc_fresh(env, instants);
        ASSERT_EQ(answers.size(), instants.size()) << "glibc's helper gave no answers for " << rule;
        rule_tally tally;
        for (std::size_t i = 0; i < instants.size(); ++i)
            compare_rule_at(env, m, instants[i], answers[i], tally);
        std::printf("%-48s %zu with glibc, %zu with the model, %zu excused by glibc's faults\n",
                    rule, tally.with_glibc, tally.with_model, tally.excused);
        EXPECT_EQ(tally.failures, 0) << rule;
        // glibc's faults excuse some instants, all year long for a few
        // strings (XXX3YYY,365,0), but never all of those from 1970 on.
        EXPECT_GE(tally.with_glibc, 10000U) << rule;
    }
}

TEST(oracle, rule_strings_from_1901_to_2400) {
    compare_rule_strings(
        {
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
            // Change times far from the day, both ways, and at face value.
            "XXX5YYY,M3.2.0/-167,M11.1.0/167",
            "XXX5YYY,M3.2.0/+1:30:15,M11.1.0/1:2",
            "EST5EDT,M3.2.0/1:99,M11.1.0",
            // Changes that one year's rules put in another: the latest change
            // wins, however many years back.
            "XXX5YYY,J365/167,J365/100",
            "XXX-4YYY,2/-120,24",
            "<+0530>-5:30<+0630>,340,362/120",
            "XXX3YYY,365,0",
            // Daylight saving of a year or more: in force all year.
            "XXX3YYY,0/0,J365/25",
            "XXX3YYY,J1/0,J365/25",
            "XST5XDT,0/0,J365/26",
            "XST5XDT,0/0,J365/48",
            "EST5EDT,0,365/75",
            // Daylight saving one hour short of the year.
            "XXX3YYY,0/0,J365/24",
            // Daylight saving that ends a day after the next year's
            // start, though in a leap year it lasts less than the year:
            // in force all along.
            "XXX3YYY,M1.1.0/-48,M12.5.0/167",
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
        },
        std::nullopt);
}

// Daylight saving without rules, or after a lone comma: the documented US
// rules. glibc takes them only where the zone folder has no posixrules;
// with one, it follows that file's history.
TEST(oracle, rule_strings_without_rules_from_1901_to_2400) {
    const scratch_folder empty;
    ASSERT_FALSE(empty.path().empty());
    compare_rule_strings({"XXX5YYY", "XXX5YYY,", "EST5EDT4"}, empty.path());
}

// The reproductions of the faults of the second round, each with the
// answer it should have: quorvel and the model give it, and glibc too
// unless one of its faults is at play.
TEST(oracle, reproductions_have_their_known_answers) {
    struct row {
        const char* tz;
        std::int64_t instant;
        std::int64_t offset; // east of UTC, in seconds
        bool daylight;
        bool glibc_agrees;
    } rows[] = {
        // The latest change two years back (2000-01-07, from the rules of
        // 1999): 08:00 daylight.
        {"XXX5YYY,J365/167,J365/100", utc_instant(2001, 1, 2, 12), -4 * hour_seconds, true, true},
        // The same before 1970, on the last local day of a year: glibc
        // applies no rules before 1970.
        {"XXX5YYY,J365/167,J365/100", utc_instant(1960, 12, 31, 12), -4 * hour_seconds, true,
         false},
        {"EST5EDT,M3.2.0,M11.1.0", utc_instant(1960, 7, 1, 12), -4 * hour_seconds, true, false},
        // Daylight saving of a year or more is in force all year; glibc
        // loses it in the hours between the UTC and the local new year.
        {"XST5XDT,0/0,J365/26", utc_instant(2026, 7, 1, 12), -4 * hour_seconds, true, true},
        {"XST5XDT,0/0,J365/26", utc_instant(2027, 1, 1, 3), -4 * hour_seconds, true, false},
        {"XST5XDT,0/0,J365/48", utc_instant(2026, 7, 1, 12), -4 * hour_seconds, true, true},
        {"EST5EDT,0,365/75", utc_instant(2026, 7, 1, 12), -4 * hour_seconds, true, true},
        {"XXX3YYY,0/0,J365/25", utc_instant(2027, 1, 1, 1), -2 * hour_seconds, true, false},
        // The daylight saving of 2032, a leap year, lasts 365 days and 22
        // hours, and ends a day after that of 2033 has started.
        {"XXX3YYY,M1.1.0/-48,M12.5.0/167", utc_instant(2033, 1, 15, 12), -2 * hour_seconds, true,
         true},
        // Changes of the next year's rules that fall before the new year.
        {"XXX-4YYY,2/-120,24", utc_instant(2026, 12, 31, 21, 30), 5 * hour_seconds, true, false},
        {"<+0530>-5:30<+0630>,340,362/120", utc_instant(2027, 1, 1), 6 * hour_seconds + 1800, true,
         false},
        // A change time at face value: 1:99 is 02:39.
        {"EST5EDT,M3.2.0/1:99,M11.1.0", utc_instant(2026, 3, 8, 7, 38, 59), -5 * hour_seconds,
         false, true},
        {"EST5EDT,M3.2.0/1:99,M11.1.0", utc_instant(2026, 3, 8, 7, 39), -4 * hour_seconds, true,
         true},
        // A lone comma: no rules, so the US rules, not UTC.
        {"XXX5YYY,", utc_instant(2026, 7, 1, 12), -4 * hour_seconds, true, true},
        {"XXX5YYY,", utc_instant(2026, 3, 8, 6, 59, 59), -5 * hour_seconds, false, true},
        {"XXX5YYY,", utc_instant(2026, 11, 1, 6), -5 * hour_seconds, false, true},
    };
    for (const row& r : rows) {
        const fields expected = fields_at(r.instant, r.offset, r.daylight);
        const zone_env env{r.tz, std::nullopt};
        const std::string where = describe(env) + " at " + std::to_string(r.instant);
        EXPECT_EQ(show(ours(env, r.instant)), show(expected)) << where;
        const std::optional<rule_model> m = model_of(r.tz);
        ASSERT_TRUE(m) << where;
        EXPECT_EQ(show(model_fields(*m, r.instant)), show(expected)) << where << ", the model";
        if (!r.glibc_agrees)
            continue;
        const auto answers = glibc_fresh(env, {r.instant});
        ASSERT_EQ(answers.size(), 1U) << "glibc's helper gave no answer";
        EXPECT_EQ(show(answers[0]), show(expected)) << where << ", glibc";
    }
}

// Rule strings that are not valid are UTC, where glibc keeps what it could
// read of them.
TEST(oracle, invalid_rule_strings_are_utc) {
    for (const char* rule :
         {"EST5EDT,M3.2.0", "EST5EDT x", "EST5EDT,M13.1.0,M11.1.0", "XXX3YYY,J0,J300",
          "XXX3YYY,366,0", "XXX3YYY,M3.2.0/168,M11.1.0", "XXX3YYY,M3.2.0/-168,M11.1.0"}) {
        for (const std::int64_t instant : {utc_instant(1969, 12, 31, 23, 59, 59),
                                           utc_instant(2026, 7, 1, 12), utc_instant(2400, 1, 1)})
            EXPECT_EQ(show(ours({rule, std::nullopt}, instant)), show(fields_at(instant, 0, false)))
                << rule << " at " << instant;
    }
}

} // namespace
} // namespace quorvel::oracle
