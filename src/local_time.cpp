#include "local_time.hpp"

#include "civil_time.hpp"
#include "zone_name.hpp"
#include "zone_table.hpp"

#include <string.h>

namespace quorvel::tz {

namespace {

// The kernel's limit on a path, terminator included; a longer one could not
// be opened anyway.
constexpr size_t max_path = 4096;

// One run reads one zone, so the buffers are static rather than on a stack
// that a static executable keeps small.
unsigned char zone_bytes[max_zone_file];
char path_text[max_path];

// folder + "/" + name in path_text; null when it does not fit.
const char* join_path(const char* folder, const char* name) {
    const size_t folder_length = strlen(folder);
    const size_t name_length = strlen(name);
    if (folder_length + 1 + name_length >= max_path)
        return nullptr;
    for (size_t i = 0; i < folder_length; ++i)
        path_text[i] = folder[i];
    path_text[folder_length] = '/';
    for (size_t i = 0; i <= name_length; ++i)
        path_text[folder_length + 1 + i] = name[i];
    return path_text;
}

// The folder names are looked up in; null when there is none.
const char* zone_folder(const zone_settings& settings) {
    return settings.tzdir != nullptr && settings.tzdir[0] != '\0' ? settings.tzdir
                                                                  : settings.system_folder;
}

enum class zone_source : unsigned char { found, missing, refused };

// A file that fills the whole buffer may go on past it, and what lies
// there is unknown: such a file is refused, as a damaged one is. A path
// too long to open (null) is refused too.
zone_source zone_from_file(const char* path, file_reader read, zone_data& zone) {
    if (path == nullptr)
        return zone_source::refused;
    size_t size = 0;
    const file_read result = read(path, zone_bytes, max_zone_file, size);
    if (result != file_read::done)
        return result == file_read::missing ? zone_source::missing : zone_source::refused;
    if (size >= max_zone_file || read_zone(zone_bytes, size, zone) != zone_fault::none)
        return zone_source::refused;
    return zone_source::found;
}

// The built-in table's zone that a spelling of its name names; missing for
// any other text, which a rule string is: it never searches the table.
zone_source zone_of_spelling(const char* spelling, zone_data& zone) {
    char name[max_zone_name];
    if (spelling == nullptr || !normal_zone_name(spelling, name, sizeof name))
        return zone_source::missing;
    return find_table_zone(builtin_zone_table, builtin_zone_table_size, name, zone) ==
                   zone_fault::none
               ? zone_source::found
               : zone_source::missing;
}

// The zone a path gives: its file, else, when there is no such file, the
// built-in table's zone that its part after a zoneinfo folder names
// (/usr/share/zoneinfo/Europe/Berlin where the database is missing).
zone_source zone_of_path(const char* path, file_reader read, zone_data& zone) {
    const zone_source source = zone_from_file(path, read, zone);
    if (source != zone_source::missing)
        return source;
    return zone_of_spelling(name_after_zone_folder(path), zone);
}

// The system zone; where it is a link that leads nowhere, as in a container
// without the database whose /etc/localtime links into it, the zone its
// target's path names.
zone_source system_zone_of(const zone_settings& settings, file_reader read, zone_data& zone) {
    const zone_source source = zone_from_file(settings.system_zone, read, zone);
    if (source != zone_source::missing || settings.read_link == nullptr ||
        !settings.read_link(settings.system_zone, path_text, max_path))
        return source;
    return zone_of_spelling(name_after_zone_folder(path_text), zone);
}

// The zone a name gives: its file, else, when there is no such file, the
// built-in table's zone of that name, which stands in for a missing zone
// database but never for a damaged file. Without a folder, the table alone.
zone_source zone_of_name(const char* name, const zone_settings& settings, file_reader read,
                         zone_data& zone) {
    const char* folder = zone_folder(settings);
    if (folder != nullptr) {
        const zone_source source = zone_from_file(join_path(folder, name), read, zone);
        if (source != zone_source::missing)
            return source;
    }
    return zone_of_spelling(name, zone);
}

} // namespace

bool find_zone(zone_settings settings, file_reader read, named_zone& found) {
    found = named_zone{};
    const char* tz = settings.tz;
    zone_source source = zone_source::missing;
    if (tz == nullptr)
        return settings.system_zone != nullptr &&
               system_zone_of(settings, read, found.zone) == zone_source::found;
    // Set but empty is the zone named for UTC, which is UTC unless
    // someone put another file there.
    if (tz[0] == '\0')
        tz = empty_tz_zone;
    else if (tz[0] == ':')
        ++tz;
    // ":" alone names no zone.
    if (tz[0] == '\0')
        return false;
    if (tz[0] == '/')
        source = zone_of_path(tz, read, found.zone);
    else
        source = zone_of_name(tz, settings, read, found.zone);
    if (source == zone_source::found)
        return true;
    found.is_rule = true;
    return parse_posix_rule(tz, strlen(tz), found.rule) == rule_fault::none;
}

bool zone_time(const named_zone& zone, int64_t instant, tm& out) {
    if (!civil::in_range(instant))
        return false;
    if (!zone.is_rule)
        return zone_local_time(zone.zone, instant, out);
    const local_type type = rule_type_at(zone.rule, instant);
    if (!civil::broken_down(instant + type.offset, out))
        return false;
    out.tm_isdst = type.is_daylight ? 1 : 0;
    return true;
}

bool local_time(int64_t instant, zone_settings settings, file_reader read, tm& out) {
    named_zone zone;
    // A TZ that names no zone is UTC: the rule of offset 0 and no
    // daylight saving.
    if (!find_zone(settings, read, zone))
        zone = named_zone{true, {}, {}};
    return zone_time(zone, instant, out);
}

} // namespace quorvel::tz
