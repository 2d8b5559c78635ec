// The local-time conversion against the system's C library (glibc's
// localtime_r), which `date` uses, field by field: every zone file of the
// system's database at each transition zdump lists from 1900 to 2100, a
// second and a minute either side; rule strings from 1901 to 2400; odd TZ
// and TZDIR values. Where glibc is at fault (rules before 1970, daylight
// saving over the turn of a year, which it reads by the rules of the UTC
// year), rule strings are held to a small model of the reading they should
// have, written here: each year's two changes in time order, the latest
// one winning.
//
// A run samples the zones with a seed it prints (QUORVEL_ZONE_SEED sets it);
// QUORVEL_ZONES=all runs the whole database.
#include "local_time.hpp"
#include "zone_reader_posix.hpp"

#include "../hardening/calendar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using quorvel::hardening::civil_date;
using quorvel::hardening::civil_from_days;
using quorvel::hardening::days_from_civil;
using quorvel::hardening::weekday_from_days;

constexpr std::int64_t day_seconds = 86400;
constexpr std::int64_t hour_seconds = 3600;

bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// --- Local times and their fields -------------------------------------------

struct fields {
    long long year;
    int month, day, hour, minute, second, weekday, yearday, isdst;
    auto tied() const {
        return std::tie(year, month, day, hour, minute, second, weekday, yearday, isdst);
    }
    bool operator==(const fields& other) const { return tied() == other.tied(); }
    bool operator!=(const fields& other) const { return !(*this == other); }
};

fields fields_of(const std::tm& t) {
    return {t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
            t.tm_sec,           t.tm_wday,    t.tm_yday, t.tm_isdst};
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}

// The fields of the instant seen `offset` seconds east of UTC.
fields fields_at(std::int64_t instant, std::int64_t offset, bool daylight) {
    const std::int64_t local = instant + offset;
    const long long days = floor_div(local, day_seconds);
    const int seconds = static_cast<int>(local - days * day_seconds);
    const civil_date date = civil_from_days(days);
    return {date.year,
            date.month,
            date.day,
            seconds / 3600,
            seconds / 60 % 60,
            seconds % 60,
            weekday_from_days(days),
            static_cast<int>(days - days_from_civil({date.year, 1, 1})),
            daylight ? 1 : 0};
}

std::string show(const std::optional<fields>& f) {
    if (!f)
        return "no answer";
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d wday %d yday %d isdst %d",
                  f->year, f->month, f->day, f->hour, f->minute, f->second, f->weekday, f->yearday,
                  f->isdst);
    return text;
}

long long utc_year(std::int64_t instant) {
    return civil_from_days(floor_div(instant, day_seconds)).year;
}

std::int64_t utc_instant(long long year, int month, int day, std::int64_t hour = 0,
                         std::int64_t minute = 0, std::int64_t second = 0) {
    return days_from_civil({year, month, day}) * day_seconds + hour * 3600 + minute * 60 + second;
}

// --- The settings asked about, and quorvel's answer -----------------------

// TZ and TZDIR as a process gets them; nullopt is unset.
struct zone_env {
    std::optional<std::string> tz;
    std::optional<std::string> tzdir;
};

std::string describe(const zone_env& env) {
    std::string text = env.tz ? "TZ='" + *env.tz + "'" : "TZ unset";
    if (env.tzdir)
        text += " TZDIR='" + *env.tzdir + "'";
    return text;
}

std::optional<fields> ours(const zone_env& env, std::int64_t instant) {
    std::tm out{};
    const quorvel::tz::zone_settings settings{env.tz ? env.tz->c_str() : nullptr,
                                              env.tzdir ? env.tzdir->c_str() : nullptr};
    if (!quorvel::tz::local_time(instant, settings, quorvel::platform::read_file_start, out))
        return std::nullopt;
    return fields_of(out);
}

// --- glibc in this process, for valid zone files -----------------------------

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

std::optional<fields> glibc_here(std::int64_t instant) {
    const std::time_t t = instant;
    std::tm theirs{};
    if (localtime_r(&t, &theirs) == nullptr)
        return std::nullopt;
    return fields_of(theirs);
}

// Empty when they agree, else the zone, the instant and both answers. A
// failed localtime_r agrees only with a refusal of quorvel's.
std::string difference(const zone_env& env, std::int64_t instant, const std::optional<fields>& mine,
                       const std::optional<fields>& theirs) {
    if (mine == theirs)
        return {};
    return describe(env) + " at " + std::to_string(instant) + ": ours " + show(mine) + ", glibc " +
           show(theirs);
}

std::string difference(const zone_env& env, std::int64_t instant,
                       const std::optional<fields>& theirs) {
    return difference(env, instant, ours(env, instant), theirs);
}

// --- glibc in a fresh process, for values odd or damaged -----------------

// Runs a program with the environment given, its standard input read from
// the file `input`; its standard output, or nullopt when it cannot run or
// fails.
std::optional<std::string> run_program(std::vector<std::string> argv,
                                       std::vector<std::string> environment,
                                       const std::string& input) {
    int ends[2];
    if (pipe(ends) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    std::vector<char*> env;
    env.reserve(environment.size() + 1);
    for (std::string& setting : environment)
        env.push_back(setting.data());
    env.push_back(nullptr);
    pid_t child = 0;
    const bool started =
        posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string output;
    char chunk[65536];
    ssize_t got = 0;
    while (started && (got = read(ends[0], chunk, sizeof chunk)) > 0)
        output.append(chunk, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    if (!started || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

// A scratch folder of the test's own, removed with the object.
class scratch_folder {
  public:
    scratch_folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-oracle-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~scratch_folder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::vector<std::string> fresh_environment(const zone_env& env) {
    std::vector<std::string> environment = {"LC_ALL=C"};
    if (env.tz)
        environment.push_back("TZ=" + *env.tz);
    if (env.tzdir)
        environment.push_back("TZDIR=" + *env.tzdir);
    // The sanitizers' settings of the run reach the helper, built as this
    // test is.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    return environment;
}

std::optional<fields> parse_answer(const std::string& line) {
    fields f{};
    std::istringstream values(line);
    if (!(values >> f.year >> f.month >> f.day >> f.hour >> f.minute >> f.second >> f.weekday >>
          f.yearday >> f.isdst))
        return std::nullopt;
    return f;
}

// glibc's answers for the instants, from a process started with `env` and
// nothing before it; empty when the helper cannot run.
std::vector<std::optional<fields>> glibc_fresh(const zone_env& env,
                                               const std::vector<std::int64_t>& instants) {
    const scratch_folder folder;
    const std::string input = folder.path() + "/instants";
    {
        std::ofstream file(input);
        for (const std::int64_t instant : instants)
            file << instant << '\n';
    }
    const std::optional<std::string> output =
        run_program({QUORVEL_GLIBC_LOCAL_TIME}, fresh_environment(env), input);
    std::vector<std::optional<fields>> answers;
    std::istringstream lines(output.value_or(""));
    std::string line;
    while (std::getline(lines, line))
        answers.push_back(parse_answer(line));
    if (answers.size() != instants.size())
        answers.clear();
    return answers;
}

// --- The ordered-changes model of rule strings -----------------------------

// A rule's day: Jn (1-365, February 29 never counted), n (0-365, counted)
// or Mm.w.d (weekday d of week w of month m, week 5 the last); and its time
// of day, which may run past either end of the day.
struct rule_day {
    char kind;
    int month, week, weekday, number;
    std::int64_t time;
};

// Offsets in seconds east of UTC.
struct rule_model {
    std::int64_t standard, daylight;
    rule_day start, end;
};

bool is_leap(long long year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The day of the rule in `year`, in days since 1970-01-01.
long long day_of(const rule_day& rule, long long year) {
    const long long january_first = days_from_civil({year, 1, 1});
    if (rule.kind == 'J')
        return january_first + rule.number - 1 + (is_leap(year) && rule.number >= 60 ? 1 : 0);
    if (rule.kind == 'n')
        return january_first + rule.number;
    const long long first = days_from_civil({year, rule.month, 1});
    const long long next_month = rule.month == 12 ? days_from_civil({year + 1, 1, 1})
                                                  : days_from_civil({year, rule.month + 1, 1});
    long long day =
        first + (rule.weekday - weekday_from_days(first) + 7) % 7 + 7LL * (rule.week - 1);
    while (day >= next_month)
        day -= 7;
    return day;
}

// The start is given in local standard time, the end in local daylight time.
std::int64_t start_of(const rule_model& m, long long year) {
    return day_of(m.start, year) * day_seconds + m.start.time - m.standard;
}
std::int64_t end_of(const rule_model& m, long long year) {
    return day_of(m.end, year) * day_seconds + m.end.time - m.daylight;
}

// Each year gives its two changes; in time order, the latest one at or
// before the instant wins, an end over a start at the same instant. A change lies at most a week
// and a day from its own year, so the years from three before to one after the instant's hold every
// change that can be the latest. A daylight period of a year or more (the year's end at or after
// the next year's start) is daylight saving all along: it covers the instant whatever change came
// last.
bool model_is_daylight(const rule_model& m, std::int64_t instant) {
    const long long year = utc_year(instant);
    std::int64_t latest = 0;
    bool found = false;
    bool daylight = false;
    for (long long y = year - 3; y <= year + 1; ++y) {
        const std::int64_t start = start_of(m, y);
        const std::int64_t end = end_of(m, y);
        if (start < end && start <= instant && instant < end)
            return true;
        for (const auto& [at, is_start] : {std::pair{start, true}, std::pair{end, false}})
            if (at <= instant && (!found || at > latest || (at == latest && !is_start)))
                latest = at, found = true, daylight = is_start;
    }
    return daylight;
}

fields model_fields(const rule_model& m, std::int64_t instant) {
    const bool daylight = model_is_daylight(m, instant);
    return fields_at(instant, daylight ? m.daylight : m.standard, daylight);
}

// The faults of glibc that the model exposes: it applies the rules of the
// UTC year alone, as if the changes of one year never lay in another, and
// applies no rules before 1970. Its answer there.
bool glibc_fault_excuses(const rule_model& m, std::int64_t instant, const fields& theirs) {
    const long long year = utc_year(instant);
    if (year < 1970)
        return theirs == fields_at(instant, m.standard, false) ||
               theirs == fields_at(instant, m.daylight, true);
    const std::int64_t start = start_of(m, year);
    const std::int64_t end = end_of(m, year);
    const bool daylight =
        start < end ? start <= instant && instant < end : !(end <= instant && instant < start);
    return daylight != model_is_daylight(m, instant) &&
           theirs == fields_at(instant, daylight ? m.daylight : m.standard, daylight);
}

// Reads a rule string for the model: a name (three letters or more, or
// quoted in <>), an offset west of UTC, a daylight name, an optional
// offset (an hour ahead by default), then two rules, or nothing (or a lone
// comma) for the documented US rules. nullopt without daylight saving.
class model_reader {
  public:
    explicit model_reader(const std::string& text) : text_(text) {}

    std::optional<rule_model> read() {
        rule_model m{};
        std::int64_t west = 0;
        if (!name() || !clock(west) || at_end() || !name())
            return std::nullopt;
        m.standard = -west;
        m.daylight = m.standard + 3600;
        if (!at_end() && peek() != ',') {
            if (!clock(west))
                return std::nullopt;
            m.daylight = -west;
        }
        if (at_end() || text_.substr(at_) == ",") {
            m.start = {'M', 3, 2, 0, 0, 7200};
            m.end = {'M', 11, 1, 0, 0, 7200};
            return m;
        }
        if (!expect(',') || !rule(m.start) || !expect(',') || !rule(m.end) || !at_end())
            return std::nullopt;
        return m;
    }

  private:
    bool at_end() const { return at_ >= text_.size(); }
    char peek() const { return at_end() ? '\0' : text_[at_]; }
    bool expect(char c) {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }
    bool name() {
        if (expect('<')) {
            const auto close = text_.find('>', at_);
            at_ = close == std::string::npos ? text_.size() : close + 1;
            return close != std::string::npos;
        }
        const std::size_t from = at_;
        while (std::isalpha(static_cast<unsigned char>(peek())) != 0)
            ++at_;
        return at_ - from >= 3;
    }
    bool number(std::int64_t& value) {
        if (std::isdigit(static_cast<unsigned char>(peek())) == 0)
            return false;
        value = 0;
        while (std::isdigit(static_cast<unsigned char>(peek())) != 0)
            value = value * 10 + (text_[at_++] - '0');
        return true;
    }
    // [+|-]h[:m[:s]], at face value.
    bool clock(std::int64_t& seconds) {
        const bool negative = expect('-');
        if (!negative)
            expect('+');
        std::int64_t part = 0;
        if (!number(part))
            return false;
        seconds = part * 3600;
        for (std::int64_t unit : {60, 1})
            if (expect(':')) {
                if (!number(part))
                    return false;
                seconds += part * unit;
            }
        seconds = negative ? -seconds : seconds;
        return true;
    }
    bool rule(rule_day& day) {
        std::int64_t a = 0;
        std::int64_t b = 0;
        std::int64_t c = 0;
        day = {};
        if (expect('M')) {
            if (!number(a) || !expect('.') || !number(b) || !expect('.') || !number(c))
                return false;
            day = {'M', static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), 0, 0};
        } else {
            day.kind = expect('J') ? 'J' : 'n';
            if (!number(a))
                return false;
            day.number = static_cast<int>(a);
        }
        day.time = 7200;
        return !expect('/') || clock(day.time);
    }

    std::string text_;
    std::size_t at_ = 0;
};

std::optional<rule_model> model_of(const std::string& text) {
    return model_reader(text).read();
}

// --- The system's zone database -------------------------------------------

std::string zone_folder() {
    const char* tzdir = std::getenv("TZDIR");
    return tzdir != nullptr && *tzdir != '\0' ? tzdir : quorvel::tz::system_zone_folder;
}

// zdump lives in /usr/sbin on some systems, which is not on every user's
// PATH.
std::vector<std::string> zdump_environment() {
    const char* path = std::getenv("PATH");
    return {"LC_ALL=C",
            std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin"};
}

bool zdump_runs() {
    const scratch_folder folder;
    std::ofstream(folder.path() + "/none").flush();
    return run_program({"zdump", "UTC"}, zdump_environment(), folder.path() + "/none").has_value();
}

// zdump's standard output for `zone` from 1900 to 2100.
std::string run_zdump(const std::string& zone) {
    const scratch_folder folder;
    std::ofstream(folder.path() + "/none").flush();
    return run_program({"zdump", "-v", "-c", "1900,2100", zone}, zdump_environment(),
                       folder.path() + "/none")
        .value_or("");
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

// Skips where a tool the test needs is missing; CI installs them all, so
// there it fails.
#define NEED(condition, what)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (in_ci())                                                                           \
                FAIL() << (what) << " (CI=true: every tool must be there)";                        \
            GTEST_SKIP() << (what);                                                                \
        }                                                                                          \
    } while (false)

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

// Odd TZ and TZDIR values, each in a fresh process for glibc: the empty TZ
// is the zone Universal in TZDIR, or in the zone folder when TZDIR is
// unset or empty, or UTC without one; rule strings glibc reads in its own
// way or not at all.
TEST(oracle, odd_values_in_fresh_processes) {
    const std::string folder = zone_folder();
    NEED(std::filesystem::exists(folder + "/Asia/Tokyo"),
         "no zone database under " + folder + " (Debian package: tzdata)");
    const scratch_folder universal;
    const scratch_folder empty;
    ASSERT_FALSE(universal.path().empty() || empty.path().empty());
    std::filesystem::copy_file(folder + "/Asia/Tokyo", universal.path() + "/Universal");
    const std::optional<std::string> unset;
    const zone_env values[] = {
        {unset, unset},
        {"", unset},
        {"", ""},
        {"", universal.path()},
        {"", empty.path()},
        {":", unset},
        {":", universal.path()},
        {"Universal", universal.path()},
        {":Universal", universal.path()},
        // A zone name without its file under TZDIR is the built-in zone, where
        // glibc shows UTC (zone_table_test); a name that is no zone is UTC.
        {"Asia/Tokio", empty.path()},
        {"XXX5YYY,", empty.path()},
        {"XXX5YYY", empty.path()},
        {"ab3", unset},
        {"<AB>-5", unset},
        {"X1X5", unset},
        {"XXX", unset},
        {" EST5EDT", unset},
        {"UTC0", unset},
        {"<+0330>-3:30", unset},
    };
    std::vector<std::int64_t> instants;
    const std::int64_t now = std::time(nullptr);
    for (std::int64_t t = utc_instant(1970, 1, 1); t < utc_instant(2038, 1, 1);
         t += 9 * day_seconds - 1)
        instants.push_back(t);
    for (std::int64_t hour = -48; hour <= 48; ++hour)
        instants.push_back(now + hour * 3600);
    for (const zone_env& env : values) {
        const auto answers = glibc_fresh(env, instants);
        ASSERT_EQ(answers.size(), instants.size()) << "glibc's helper gave no answers";
        int failures = 0;
        for (std::size_t i = 0; i < instants.size(); ++i) {
            const std::string found = difference(env, instants[i], answers[i]);
            if (!found.empty() && ++failures <= 3)
                ADD_FAILURE() << found;
        }
    }
    // The made Universal is Tokyo for both: they do not merely agree on UTC.
    EXPECT_EQ(show(ours({"", universal.path()}, 0)), show(fields_at(0, 9 * hour_seconds, false)));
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
