/*
 * Tests the zone-name checks: normal_zone_name turns a spelling into the one name it stands for or
 * refuses it, and name_after_zone_folder finds what follows the last zoneinfo folder of a path.
 * Every spelling goes through the helper normal, which fences the buffer with guard bytes, so a
 * write past the given capacity fails the test as surely as a wrong answer. The table tests pair
 * each spelling with the name wanted and a reason, and the reason is printed when its row fails.
 */
#include "zone_name.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using quorvel::tz::max_zone_name;
using quorvel::tz::name_after_zone_folder;
using quorvel::tz::normal_zone_name;

// The normal name of `spelling` in a buffer of `capacity` bytes with guard
// bytes after it, or "(refused)"; a write past the buffer fails the test.
// The guard bytes differ from one another, so that bytes moved within them
// show too.
std::string normal(const std::string& spelling, std::size_t capacity = max_zone_name) {
    // Thirty-two guard bytes follow the capacity, so a stray write anywhere within them is caught
    // by the check below.
    constexpr std::size_t guard = 32;
    // Each guard byte depends on its index: with the default capacity at index 64, say, it is 'A'
    // + 64 % 26, 'A' + 12, which is 'M'.
    const auto guard_byte = [](std::size_t i) { return static_cast<char>('A' + i % 26); };
    // The first capacity bytes start as zeros and are left for normal_zone_name to fill; only the
    // guard part is set.
    std::vector<char> buffer(capacity + guard);
    for (std::size_t i = capacity; i < buffer.size(); ++i)
        buffer[i] = guard_byte(i);
    // normal_zone_name is given the capacity, not buffer.size(), so the guard bytes lie outside
    // what it may write.
    const bool named = normal_zone_name(spelling.c_str(), buffer.data(), capacity);
    // The guards are checked even when the spelling is refused, since a refusal must not write
    // past the buffer either.
    for (std::size_t i = capacity; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], guard_byte(i))
            << "written past the buffer at " << i << ": " << spelling;
    // A refused spelling's buffer is never read; a named one is read up to its terminator, which
    // lies within capacity while the guards are whole.
    return named ? std::string(buffer.data()) : "(refused)";
}

// Joins count copies of text, giving spellings far longer than any buffer; a count of 0 gives an
// empty string.
std::string repeat(std::size_t count, const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// One row of a table test: a spelling, the name it must give, and why, which is printed when the
// row fails.
struct spelling_row {
    const char* spelling;
    const char* name; // "(refused)": none
    const char* why;
};

// Empty and dot parts drop out, a .. takes away the part before it, and a single leading posix/
// comes off once folding is done, so posix/posix/ keeps one posix/.
TEST(zone_name, every_spelling_of_a_name_gives_the_name) {
    const spelling_row rows[] = {
        {"Europe/Berlin", "Europe/Berlin", "the name itself"},
        {"./Europe/Berlin", "Europe/Berlin", "a leading ./"},
        {"Europe//Berlin", "Europe/Berlin", "an empty part"},
        {"Europe///./Berlin", "Europe/Berlin", "empty parts and a dot"},
        {"Europe/./Berlin", "Europe/Berlin", "a dot between"},
        {"/Europe/Berlin", "Europe/Berlin", "a leading slash: an empty part"},
        {"Europe/../Europe/Berlin", "Europe/Berlin", "a folder and back"},
        {"America/Argentina/../Indiana/Indianapolis", "America/Indiana/Indianapolis",
         "folded in the middle"},
        {"a/b/../../Europe/Berlin", "Europe/Berlin", "two folded to the top"},
        {"posix/Europe/Berlin", "Europe/Berlin", "posix/ holds the same zones"},
        {"./posix/./Europe/Berlin", "Europe/Berlin", "posix/ after a dot"},
        {"Europe/../posix/Europe/Berlin", "Europe/Berlin", "posix/ once folded"},
        {"posix/posix/Europe/Berlin", "posix/Europe/Berlin", "posix/ taken off once"},
        {"posix/UTC", "UTC", "a name of one part"},
        // Every byte a zone name may have.
        {"Etc/GMT+5", "Etc/GMT+5", "a plus"},
        {"Etc/GMT-14", "Etc/GMT-14", "a minus and digits"},
        {"America/Port-au-Prince", "America/Port-au-Prince", "minuses in a part"},
        {"America/North_Dakota/New_Salem", "America/North_Dakota/New_Salem", "underscores"},
        {"a.b/c..d/...", "a.b/c..d/...", "dots that are no . or .. part"},
        {"EST5EDT", "EST5EDT", "a name that is a rule string too"},
        {"posixrules", "posixrules", "no posix/ folder"},
        {"posix", "posix", "the folder's own name"},
        {"right", "right", "the folder's own name"},
        {"Xosix/UTC", "Xosix/UTC", "a folder that is posix/ but for its first byte"},
        {"Light/UTC", "Light/UTC", "a folder that is right/ but for its first byte"},
        {"posixx/UTC", "posixx/UTC", "a folder whose name starts with posix"},
    };
    for (const spelling_row& r : rows)
        EXPECT_EQ(normal(r.spelling), r.name) << r.why << ": " << r.spelling;
}

// Refused spellings fall into four groups: nothing or a folder, a .. above the zone folder, a
// right/ folder wherever folding leaves it, and bytes that no zone name has.
TEST(zone_name, spellings_that_name_no_zone_of_the_table_are_refused) {
    const spelling_row rows[] = {
        // Nothing, or a folder.
        {"", "(refused)", "empty"},
        {".", "(refused)", "the zone folder"},
        {"/", "(refused)", "the zone folder, as a slash"},
        {"./.", "(refused)", "the zone folder, twice"},
        {"Europe/", "(refused)", "a folder's trailing slash"},
        {"Europe/Berlin/", "(refused)", "a zone with a trailing slash: no file"},
        {"Europe/Berlin/.", "(refused)", "a zone and a dot: no file"},
        {"Europe/Berlin/..", "(refused)", "ends in ..: a folder"},
        {"Europe/..", "(refused)", "the zone folder again"},
        {"posix/", "(refused)", "posix/ alone"},
        // Out of the zone folder.
        {"..", "(refused)", "the folder above"},
        {"../Europe/Berlin", "(refused)", ".. above the top"},
        {"../zoneinfo/Europe/Berlin", "(refused)", "the zone folder's own name, from above"},
        {"Europe/../../Europe/Berlin", "(refused)", "one .. too many"},
        {"./../Europe/Berlin", "(refused)", "a dot does not count as a folder"},
        // Zones whose clock counts leap seconds.
        {"right/Europe/Berlin", "(refused)", "right/"},
        {"./right/Europe/Berlin", "(refused)", "right/ after a dot"},
        {"posix/right/Europe/Berlin", "(refused)", "right/ under posix/"},
        {"posix/right/a", "(refused)", "right/ under posix/, with a name of one byte"},
        {"Europe/../right/UTC", "(refused)", "right/ once folded"},
        // Bytes no zone name has: rule strings and junk.
        {"CET-1CEST,M3.5.0,M10.5.0/3", "(refused)", "a rule string with a comma"},
        {"EST5EDT,M3.2.0,M11.1.0", "(refused)", "a rule string"},
        {"NZST-12NZDT,M9.5.0,M4.1.0/3", "(refused)", "a rule string with a slash"},
        {"<+0530>-5:30", "(refused)", "a quoted name"},
        {"XXX-5:30", "(refused)", "a colon"},
        {"Europe/Berlin ", "(refused)", "a trailing blank"},
        {"Europe/Berlin\n", "(refused)", "a newline"},
        {"Europe\\Berlin", "(refused)", "a backslash"},
        {"Europe/M\xc3\xbcnchen", "(refused)", "bytes outside ASCII"},
        {"Europe/Berlin\x7f", "(refused)", "DEL"},
        {"Europe/Berlin~", "(refused)", "a tilde"},
    };
    for (const spelling_row& r : rows)
        EXPECT_EQ(normal(r.spelling), r.name) << r.why << ": " << r.spelling;
}

// Whatever its length, a spelling is read whole, and the name never runs
// past the caller's buffer: one that does not fit, terminator and all, is
// refused, though what it folds to may fit.
TEST(zone_name, any_length_is_safe) {
    // Europe/Berlin is 13 bytes, so with its terminator it needs 14; at 13 it is refused.
    EXPECT_EQ(normal("Europe/Berlin", 14), "Europe/Berlin") << "just fits";
    EXPECT_EQ(normal("Europe/Berlin", 13), "(refused)") << "no room for the terminator";
    EXPECT_EQ(normal("./Europe/Berlin", 14), "Europe/Berlin") << "a dot part takes no room";
    // The posix/ part counts against the capacity until it is taken off, so posix/UTC needs 10
    // bytes, though UTC alone would fit in 4.
    EXPECT_EQ(normal("posix/UTC", 4), "(refused)") << "room for the name without posix/ only";
    EXPECT_EQ(normal("posix/UTC", 10), "UTC") << "posix/ taken off a name that fills the buffer";
    EXPECT_EQ(normal("UTC", 1), "(refused)");
    EXPECT_EQ(normal("", 1), "(refused)");
    EXPECT_EQ(normal("UTC", 0), "(refused)") << "no buffer at all";
    const std::string long_part(5000, 'A');
    EXPECT_EQ(normal(long_part), "(refused)") << "longer than the buffer";
    // With a capacity one byte past its 5000 bytes, the same part is named whole, so the caller's
    // buffer is the only limit.
    EXPECT_EQ(normal(long_part, long_part.size() + 1), long_part) << "no limit of its own";
    // The long part must fit before the .. folds it away, so this is refused though Europe/Berlin
    // would fit.
    EXPECT_EQ(normal(long_part + "/../Europe/Berlin"), "(refused)")
        << "a part that does not fit before it is folded";
    // These spellings run to 6000 bytes and more, yet each folds down to Europe/Berlin, since dot
    // parts, empty parts and folded parts are not kept.
    EXPECT_EQ(normal(repeat(3000, "./") + "Europe/Berlin"), "Europe/Berlin");
    EXPECT_EQ(normal(repeat(3000, "a/../") + "Europe/Berlin"), "Europe/Berlin");
    EXPECT_EQ(normal(repeat(3000, "/") + "Europe/Berlin"), "Europe/Berlin");
    // One hundred Europe/ parts and Berlin make 706 bytes of name, and none of it folds away.
    EXPECT_EQ(normal(repeat(100, "Europe/") + "Berlin"), "(refused)") << "too deep for the buffer";
    // The first .. already climbs out of the zone folder.
    EXPECT_EQ(normal(repeat(3000, "../")), "(refused)");
}

// One row for name_after_zone_folder: a path, and the name expected after its last zoneinfo
// folder.
struct path_row {
    const char* path;
    const char* name; // null: none
};

// The folder must be a whole part spelled zoneinfo in lowercase; what follows its slash is given
// as it stands, unfolded, so a doubled slash or a .. stays, and a path that ends at the folder
// gives an empty name.
TEST(zone_name, a_path_names_what_follows_its_last_zoneinfo_folder) {
    const path_row rows[] = {
        {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
        {"../usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
        {"/usr/share/zoneinfo/posix/Europe/Berlin", "posix/Europe/Berlin"},
        {"/usr/lib/zoneinfo/UTC", "UTC"},
        {"zoneinfo/UTC", "UTC"},
        {"/a/zoneinfo/b/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
        {"/usr/share/zoneinfo//Europe/Berlin", "/Europe/Berlin"},
        {"/usr/share/zoneinfo/../Europe/Berlin", "../Europe/Berlin"},
        {"/usr/share/zoneinfo", ""},
        {"/usr/share/zoneinfo/", ""},
        {"/usr/share/zoneinfo-2026/Europe/Berlin", nullptr},
        {"/usr/share/myzoneinfo/Europe/Berlin", nullptr},
        {"/usr/share/Zoneinfo/Europe/Berlin", nullptr},
        {"/etc/localtime", nullptr},
        {"Europe/Berlin", nullptr},
        {"", nullptr},
    };
    for (const path_row& r : rows) {
        const char* name = name_after_zone_folder(r.path);
        // A null r.name is checked by pointer with EXPECT_EQ, because EXPECT_STREQ compares texts.
        if (r.name == nullptr)
            EXPECT_EQ(name, nullptr) << r.path;
        else
            EXPECT_STREQ(name, r.name) << r.path;
    }
}

} // namespace
