#pragma once

// The answers compared: quorvel's conversion for a TZ and TZDIR setting,
// and glibc's (localtime_r, which `date` uses) for the same setting, either
// in this process (valid zone files) or in a fresh one that has read
// nothing before (odd or damaged values, which glibc may read differently
// after an earlier value).
#include "child_process.hpp"
#include "local_fields.hpp"

#include "local_time.hpp"
#include "zone_reader.hpp"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::oracle {

// --- The settings asked about, and quorvel's answer -----------------------

// TZ and TZDIR as a process gets them; nullopt is unset.
struct zone_env {
    std::optional<std::string> tz;
    std::optional<std::string> tzdir;
};

inline std::string describe(const zone_env& env) {
    std::string text = env.tz ? "TZ='" + *env.tz + "'" : "TZ unset";
    if (env.tzdir)
        text += " TZDIR='" + *env.tzdir + "'";
    return text;
}

inline std::optional<fields> ours(const zone_env& env, std::int64_t instant) {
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

inline std::optional<fields> glibc_here(std::int64_t instant) {
    const std::time_t t = instant;
    std::tm theirs{};
    if (localtime_r(&t, &theirs) == nullptr)
        return std::nullopt;
    return fields_of(theirs);
}

// Empty when they agree, else the zone, the instant and both answers. A
// failed localtime_r agrees only with a refusal of quorvel's.
inline std::string difference(const zone_env& env, std::int64_t instant,
                              const std::optional<fields>& mine,
                              const std::optional<fields>& theirs) {
    if (mine == theirs)
        return {};
    return describe(env) + " at " + std::to_string(instant) + ": ours " + show(mine) + ", glibc " +
           show(theirs);
}

inline std::string difference(const zone_env& env, std::int64_t instant,
                              const std::optional<fields>& theirs) {
    return difference(env, instant, ours(env, instant), theirs);
}

// --- glibc in a fresh process, for values odd or damaged -----------------

inline std::vector<std::string> fresh_environment(const zone_env& env) {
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

inline std::optional<fields> parse_answer(const std::string& line) {
    fields f{};
    std::istringstream values(line);
    if (!(values >> f.year >> f.month >> f.day >> f.hour >> f.minute >> f.second >> f.weekday >>
          f.yearday >> f.isdst))
        return std::nullopt;
    return f;
}

// glibc's answers for the instants, from a process started with `env` and
// nothing before it; empty when the helper cannot run.
inline std::vector<std::optional<fields>> glibc_fresh(const zone_env& env,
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

} // namespace quorvel::oracle
