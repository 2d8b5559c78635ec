#include "local_time.hpp"

#include "civil_time.hpp"
#include "posix_tz.hpp"
#include "zone_file.hpp"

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

// Whether `path` names a zone file that can be used; `zone` then points
// into zone_bytes. A file that fills the whole buffer may go on past it, and
// what lies there is unknown: such a file is refused, as a damaged one is.
bool load_zone(const char* path, file_reader read, zone_data& zone) {
    size_t size = 0;
    return path != nullptr && read(path, zone_bytes, max_zone_file, size) && size < max_zone_file &&
           read_zone(zone_bytes, size, zone) == zone_fault::none;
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

const char* zone_folder(const char* tzdir) {
    return tzdir != nullptr && tzdir[0] != '\0' ? tzdir : system_zone_folder;
}

} // namespace

bool local_time(int64_t instant, zone_settings settings, file_reader read, tm& out) {
    const char* tz = settings.tz;
    if (!civil::in_range(instant))
        return false;
    zone_data zone;
    if (tz == nullptr) {
        if (load_zone(system_zone, read, zone))
            return zone_local_time(zone, instant, out);
        return from_rule("", instant, out);
    }
    // Set but empty is the zone named for UTC, which is UTC unless someone
    // put another file there.
    if (tz[0] == '\0')
        tz = empty_tz_zone;
    else if (tz[0] == ':')
        ++tz;
    // ":" alone names no zone and means UTC, as an invalid rule does.
    const char* path = tz[0] == '/' ? tz : join_path(zone_folder(settings.tzdir), tz);
    if (tz[0] != '\0' && load_zone(path, read, zone))
        return zone_local_time(zone, instant, out);
    return from_rule(tz, instant, out);
}

} // namespace quorvel::tz
