// Every TZ value of tz_values.txt, the values the whole-program zone tests
// compare with `date` at the moment they run, held here at every moment
// that could tell: from 1970 (or the year its answer holds from) to 2100,
// at each change of the local time that quorvel's reading, glibc's reading
// of the value or glibc's reading of its answer makes, a second either
// side, and at the turn of every year, UTC and local, every field. A value
// that parts from glibc at any of those instants fails here on any day,
// where a comparison at the present moment would fail on one day a year.
//
// A value without the mark `differs` must read as glibc reads it; one with
// an answer must read as glibc reads the answer, and one marked `differs`
// must also be read otherwise by glibc somewhere, or the mark is not
// needed. A value marked `model` is one that glibc misreads where
// docs/time-zones.md says it does: it is held to the ordered-changes model,
// and glibc to it wherever its faults do not explain its answer.
#include "glibc_answers.hpp"
#include "listed_values.hpp"
#include "local_changes.hpp"
#include "local_fields.hpp"
#include "need_tool.hpp"
#include "ordered_changes_model.hpp"
#include "zone_database.hpp"

#include "local_time.hpp"
#include "zone_reader_posix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::oracle {
namespace {

const std::string list_file = QUORVEL_SOURCE_DIR "/tests/zones/tz_values.txt";
const std::string fixture_script = QUORVEL_SOURCE_DIR "/tests/zones/tz_fixtures.sh";

constexpr long long first_year = 1970;
constexpr long long last_year = 2100;

// --- quorvel's reading, each file read once per value -------------------------

// The scans read a value tens of thousands of times: its files are read
// from the disk by the real reader once, then handed out again.
struct cached_file {
    tz::file_read result;
    std::vector<unsigned char> bytes;
};

std::map<std::string, cached_file>& cached_files() {
    static std::map<std::string, cached_file> files;
    return files;
}

tz::file_read read_once(const char* path, unsigned char* buffer, std::size_t capacity,
                        std::size_t& size) {
    auto found = cached_files().find(path);
    if (found == cached_files().end()) {
        cached_file file{tz::file_read::failed, std::vector<unsigned char>(capacity)};
        std::size_t got = 0;
        file.result = platform::read_file_start(path, file.bytes.data(), capacity, got);
        file.bytes.resize(got);
        found = cached_files().emplace(path, file).first;
    }
    size = std::min(capacity, found->second.bytes.size());
    std::copy_n(found->second.bytes.begin(), size, buffer);
    return found->second.result;
}

std::optional<fields> ours_once(const zone_env& env, std::int64_t instant) {
    std::tm out{};
    const tz::zone_settings settings{env.tz ? env.tz->c_str() : nullptr,
                                     env.tzdir ? env.tzdir->c_str() : nullptr};
    if (!tz::local_time(instant, settings, read_once, out))
        return std::nullopt;
    return fields_of(out);
}

// --- glibc's changes, and the instants compared ------------------------------------

std::vector<std::int64_t> glibc_changes(const zone_env& env, std::int64_t from, std::int64_t to) {
    std::istringstream lines(
        run_program({QUORVEL_GLIBC_LOCAL_TIME, "changes", std::to_string(from), std::to_string(to)},
                    fresh_environment(env), "/dev/null")
            .value_or(""));
    std::vector<std::int64_t> changes;
    long long change = 0;
    while (lines >> change)
        changes.push_back(change);
    return changes;
}

// The transitions a zone file lists, as far as its header can be trusted:
// the 64-bit ones of a version 2+ file, else the 32-bit ones. A change the
// readings make and undo between two of the scan's readings shows here.
std::int64_t big_endian(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[at + i];
    return size == 4 ? static_cast<std::int32_t>(value) : static_cast<std::int64_t>(value);
}

std::vector<std::int64_t> file_transitions(const std::vector<unsigned char>& bytes) {
    constexpr std::size_t header = 44;
    const auto count = [&](std::size_t at, std::size_t which) {
        return static_cast<std::size_t>(big_endian(bytes, at + 20 + 4 * which, 4) & 0xffffffff);
    };
    if (bytes.size() < header || std::string(bytes.begin(), bytes.begin() + 4) != "TZif")
        return {};
    std::size_t at = 0;
    std::size_t size = 4;
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    const std::size_t v1_data = count(0, 3) * 5 + count(0, 4) * 6 + count(0, 5) + count(0, 2) * 8 +
                                count(0, 1) + count(0, 0);
    if (bytes[4] >= '2' && v1_data < bytes.size() && header * 2 + v1_data <= bytes.size()) {
        at = header + v1_data;
        size = 8;
    }
    std::vector<std::int64_t> times;
    const std::size_t transitions = count(at, 3);
    for (std::size_t i = 0; i < transitions && at + header + (i + 1) * size <= bytes.size(); ++i)
        times.push_back(big_endian(bytes, at + header + i * size, size));
    return times;
}

// The model's two changes of every year.
std::vector<std::int64_t> model_changes(const rule_model& m, long long from_year) {
    std::vector<std::int64_t> changes;
    for (long long year = from_year - 1; year <= last_year + 1; ++year) {
        changes.push_back(start_of(m, year));
        changes.push_back(end_of(m, year));
    }
    return changes;
}

// Each change a second either side, and the turn of every year: every two hours
// from 26 hours before the UTC new year to 26 after (a local new year lies
// among them in any zone), the UTC new year and the local one of quorvel's
// reading a second either side.
std::vector<std::int64_t> compared_instants(const zone_env& env, long long from_year,
                                            const std::vector<std::int64_t>& changes) {
    const std::int64_t from = utc_instant(from_year, 1, 1);
    const std::int64_t to = utc_instant(last_year + 1, 1, 1);
    std::vector<std::int64_t> instants;
    // A change outside the years compared may be a bound such as INT64_MAX,
    // which a second more would carry past the type.
    for (const std::int64_t change : changes) {
        if (change < from - 1 || change > to)
            continue;
        for (const std::int64_t step : {-1, 0, 1})
            instants.push_back(change + step);
    }
    for (long long year = from_year; year <= last_year; ++year) {
        const std::int64_t new_year = utc_instant(year, 1, 1);
        for (std::int64_t hour = -26; hour <= 26; hour += 2)
            instants.push_back(new_year + hour * hour_seconds);
        const local_state there = state_of(ours_once(env, new_year), new_year);
        for (const std::int64_t turn : {new_year, new_year - there.offset})
            for (const std::int64_t step : {-1, 1})
                instants.push_back(turn + step);
    }
    instants.erase(std::remove_if(instants.begin(), instants.end(),
                                  [=](std::int64_t t) { return t < from || t >= to; }),
                   instants.end());
    std::sort(instants.begin(), instants.end());
    instants.erase(std::unique(instants.begin(), instants.end()), instants.end());
    return instants;
}

// --- One value -------------------------------------------------------------------------

struct value_tally {
    std::size_t instants = 0;
    // Instants where glibc reads the value otherwise than the answer (or,
    // for a value held to the model, than quorvel).
    std::size_t glibc_apart = 0;
    std::vector<std::string> faults;
};

std::string moment(std::int64_t instant) {
    const fields f = fields_at(instant, 0, false);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d UTC (%lld)", f.year, f.month,
                  f.day, f.hour, f.minute, f.second, static_cast<long long>(instant));
    return text;
}

void compare_at(const listed_value& value, const std::optional<rule_model>& m, std::int64_t t,
                const std::optional<fields>& mine, const std::optional<fields>& glibc,
                const std::optional<fields>& answer, value_tally& tally) {
    const auto fault = [&](const std::string& what, const std::optional<fields>& theirs) {
        tally.faults.push_back("at " + moment(t) + ": ours " + show(mine) + ", " + what + " " +
                               show(theirs));
    };
    if (glibc != answer)
        ++tally.glibc_apart;
    if (m) {
        const fields expected = model_fields(*m, t);
        if (mine != expected)
            fault("the model", expected);
        if (glibc != mine) {
            ++tally.glibc_apart;
            if (!glibc || !glibc_fault_excuses(*m, t, *glibc))
                fault("glibc, which no fault of its own explains,", glibc);
        }
        return;
    }
    if (!value.differs && glibc != mine)
        fault("glibc", glibc);
    if (value.answer && answer != mine)
        fault("glibc for the answer " + *value.answer, answer);
}

// The value compared at every instant that could tell; empty when it holds.
value_tally compare_value(const listed_value& value) {
    cached_files().clear();
    value_tally tally;
    const long long from_year = std::max(first_year, value.since);
    const std::int64_t from = utc_instant(from_year, 1, 1);
    const std::int64_t to = utc_instant(last_year + 1, 1, 1);
    const zone_env answer_env{value.answer, std::nullopt};
    std::optional<rule_model> m;
    if (value.model) {
        m = model_of(value.env.tz.value_or(""));
        if (!m) {
            tally.faults.emplace_back("marked model, which cannot read it");
            return tally;
        }
    }
    std::vector<std::int64_t> changes =
        changes_between([&](std::int64_t t) { return ours_once(value.env, t); }, from, to);
    const auto add = [&changes](const std::vector<std::int64_t>& more) {
        changes.insert(changes.end(), more.begin(), more.end());
    };
    for (const auto& [path, file] : cached_files())
        add(file_transitions(file.bytes));
    add(glibc_changes(value.env, from, to));
    if (value.answer)
        add(glibc_changes(answer_env, from, to));
    if (const std::optional<rule_model> rules = model_of(value.env.tz.value_or("")))
        add(model_changes(*rules, from_year));
    const std::vector<std::int64_t> instants = compared_instants(value.env, from_year, changes);
    const auto glibc = glibc_fresh(value.env, instants);
    const auto answers = value.answer ? glibc_fresh(answer_env, instants) : glibc;
    if (glibc.size() != instants.size() || answers.size() != instants.size()) {
        tally.faults.emplace_back("glibc's helper gave no answers");
        return tally;
    }
    tally.instants = instants.size();
    for (std::size_t i = 0; i < instants.size(); ++i)
        compare_at(value, m, instants[i], ours_once(value.env, instants[i]), glibc[i], answers[i],
                   tally);
    // A mark says what glibc does: it must be so.
    if (value.differs && tally.glibc_apart == 0)
        tally.faults.emplace_back("marked differs, yet glibc reads it as the answer at every "
                                  "instant compared");
    if (value.model && tally.glibc_apart == 0)
        tally.faults.emplace_back("marked model, yet glibc reads it as quorvel does at every "
                                  "instant compared");
    return tally;
}

// --- The parts of the file ---------------------------------------------------------

// Runs in the folder for the whole part: relative names and folders lead to
// the decoys there, for quorvel and the helper alike.
class working_folder {
  public:
    explicit working_folder(const std::string& path) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~working_folder() {
        std::error_code ignored;
        std::filesystem::current_path(before_, ignored);
    }
    working_folder(const working_folder&) = delete;
    working_folder& operator=(const working_folder&) = delete;

  private:
    std::filesystem::path before_;
};

bool zic_runs() {
    return run_program({"zic", "--version"}, zdump_environment(), "/dev/null").has_value();
}

int present_month() {
    return fields_at(std::time(nullptr), 0, false).month;
}

std::string shown_setting(const listed_value& value) {
    std::string text = describe(value.env);
    return text.size() > 150 ? text.substr(0, 100) + "...(" + std::to_string(text.size()) + ")"
                             : text;
}

// Every value of PART, with the fixtures it needs made by the same script
// the whole-program tests run.
void compare_part(const std::string& part, const std::vector<std::string>& fixture_parts,
                  std::size_t at_least) {
    const scratch_folder fixtures;
    ASSERT_FALSE(fixtures.path().empty());
    std::vector<std::string> command = {"bash", fixture_script, fixtures.path()};
    command.insert(command.end(), fixture_parts.begin(), fixture_parts.end());
    ASSERT_TRUE(run_program(command, zdump_environment(), "/dev/null").has_value())
        << "the fixtures could not be made: bash " << fixture_script << " FOLDER says why";
    std::vector<std::string> unread;
    const std::vector<listed_value> values = listed_values(
        list_file, part, {fixtures.path(), tz::system_zone_folder, present_month()}, unread);
    ASSERT_GE(values.size(), at_least)
        << "too few values of " << part << " read from " << list_file;
    const working_folder inside(fixtures.path() + "/cwd");
    std::size_t instants = 0;
    int failing = 0;
    for (const listed_value& value : values) {
        const value_tally tally = compare_value(value);
        instants += tally.instants;
        if (tally.faults.empty())
            continue;
        ++failing;
        std::string shown;
        for (std::size_t i = 0; i < tally.faults.size() && i < 3; ++i)
            shown += "\n  " + tally.faults[i];
        ADD_FAILURE() << shown_setting(value) << " (line: " << value.line.substr(0, 120)
                      << "): " << tally.faults.size() << " instant(s) of " << tally.instants
                      << " wrong" << shown;
    }
    std::printf("%s: %zu values, %zu instants compared, %d failing\n", part.c_str(), values.size(),
                instants, failing);
}

class tz_values : public ::testing::Test {
  protected:
    void SetUp() override {
        NEED(std::filesystem::exists(zone_folder() + "/Asia/Tokyo"),
             "no zone database under " + zone_folder() + " (Debian package: tzdata)");
        NEED(zic_runs(), "zic does not run (Debian package: libc-bin)");
    }
};

TEST_F(tz_values, odd_from_1970_to_2100) {
    compare_part("odd", {"folders"}, 150);
}

TEST_F(tz_values, made_from_1970_to_2100) {
    compare_part("made", {"folders", "zones"}, 50);
}

TEST_F(tz_values, bad_from_1970_to_2100) {
    compare_part("bad", {"folders", "zones", "bad"}, 130);
}

// Every line of the file is a comment or a value of a known part, with
// known placeholders and marks.
TEST(tz_values_file, every_line_reads) {
    std::vector<std::string> unread;
    std::size_t count = 0;
    for (const char* part : {"odd", "made", "bad"})
        count += listed_values(list_file, part, {"/f", "/z", 1}, unread).size();
    EXPECT_TRUE(unread.empty()) << unread.size() << " line(s) cannot be read, the first: "
                                << (unread.empty() ? "" : unread[0]);
    std::ifstream in(list_file);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line))
        if (!trimmed(line).empty() && trimmed(line)[0] != '#')
            lines += uses_month(line) ? 12U : 1U;
    EXPECT_EQ(count, lines) << "a line names no part the tests run";
}

} // namespace
} // namespace quorvel::oracle
