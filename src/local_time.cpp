#include "local_time.hpp"

#include "civil_time.hpp"
#include "posix_tz.hpp"
#include "zone_file.hpp"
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

const char* zone_folder(const char* tzdir) {
    return tzdir != nullptr && tzdir[0] != '\0' ? tzdir : system_zone_folder;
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

// The zone a name gives: its file, else, when there is no such file, the
// built-in table's zone of that name, which stands in for a missing zone
// database but never for a damaged file.
zone_source named_zone(const char* name, const char* tzdir, file_reader read, zone_data& zone) {
    const zone_source source = zone_from_file(join_path(zone_folder(tzdir), name), read, zone);
    if (source != zone_source::missing)
        return source;
    return find_table_zone(builtin_zone_table, builtin_zone_table_size, name, zone) ==
                   zone_fault::none
               ? zone_source::found
               : zone_source::missing;
}

bool from_rule(const char* text, int64_t instant, tm& out) {
    posix_rule rule;
    if (parse_posix_rule(text, strlen(text), rule) != rule_fault::none)
        rule = posix_rule{};
    const local_type type = rule_type_at(rule, instant);
    if (!civil::broken_down(instant + type.offset, out))
        return false;
    out.tm_isdst = type.is_daylight ? 1 : 0;
    return true;
}

} // namespace

bool local_time(int64_t instant, zone_settings settings, file_reader read, tm& out) {
    const char* tz = settings.tz;
    if (!civil::in_range(instant))
        return false;
    zone_data zone;
    zone_source source = zone_source::missing;
    if (tz == nullptr) {
        // No name to look up: a missing system zone is UTC.
        source = zone_from_file(system_zone, read, zone);
        tz = "";
    } else {
        // Set but empty is the zone named for UTC, which is UTC unless
        // someone put another file there.
        if (tz[0] == '\0')
            tz = empty_tz_zone;
        else if (tz[0] == ':')
            ++tz;
        // ":" alone names no zone and means UTC, as an invalid rule does.
        if (tz[0] == '/')
            source = zone_from_file(tz, read, zone);
        else if (tz[0] != '\0')
            source = named_zone(tz, settings.tzdir, read, zone);
    }
    if (source == zone_source::found)
        return zone_local_time(zone, instant, out);
    return from_rule(tz, instant, out);
}

} // namespace quorvel::tz
