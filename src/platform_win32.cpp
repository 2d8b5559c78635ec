#include "platform.hpp"

#include "local_time.hpp"
#include "zone_reader.hpp"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>

namespace quorvel::platform {

namespace {

// time() returns -1 both on failure and for the second before the epoch;
// errno tells the two apart.
bool read_clock(time_t& seconds) {
    errno = 0;
    seconds = time(nullptr);
    return seconds != static_cast<time_t>(-1) || errno == 0;
}

// The zone set in Windows, for a TZ that is unset or names no zone. Such a
// TZ is removed for this run first, since the C runtime would read it in
// its own way without a word: Europe/Berln as zone "Eur", offset 0, with
// US daylight saving.
bool windows_local_time(time_t seconds, tm& now) {
    // Nothing better can be done if this fails.
    static_cast<void>(_putenv("TZ="));
    _tzset();
    return localtime_s(&now, &seconds) == 0;
}

} // namespace

void prepare_output() {
    // Windows has no SIGPIPE: a write to a closed pipe fails and is ignored.
}

bool read_local_time(tm& now) {
    time_t seconds = 0;
    if (!read_clock(seconds))
        return false;
    // TZ is read as on every other system, by the shared code: a zone file
    // under TZDIR, a zone of the built-in table, or a rule string.
    tz::named_zone zone;
    if (tz::find_zone(zone_settings_from_environment(), read_file_start, zone))
        return tz::zone_time(zone, static_cast<int64_t>(seconds), now);
    return windows_local_time(seconds, now);
}

} // namespace quorvel::platform
