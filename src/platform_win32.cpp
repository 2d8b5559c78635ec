#include "platform.hpp"

#include "crt_time_zone.hpp"
#include "utf16.hpp"

#include <errno.h>
#include <stdlib.h>
#include <time.h>

namespace quorvel::platform {

namespace {

// An environment variable holds at most 32,767 UTF-16 units, three UTF-8
// bytes each at most.
char tz_utf8[3 * 32767 + 1];

// The C runtime reads TZ only in its own form and misreads anything else
// without a word: MSYS2 and Cygwin shells export zone names such as
// Europe/Berlin, which it takes as zone "Eur", offset 0, with US daylight
// saving. Such a TZ is set aside for this run, so that the zone set in
// Windows applies. TZ is read as UTF-16, before any best-fit mapping could
// turn lookalike characters into a form that passes.
void set_aside_unreadable_tz() {
    const wchar_t* tz = _wgetenv(L"TZ");
    if (tz == nullptr || *tz == L'\0')
        return;
    size_t length = 0;
    if (utf16_to_utf8(tz, tz_utf8, sizeof tz_utf8, length) && is_crt_time_zone(tz_utf8))
        return;
    // Removes TZ from the runtime's environments and the process's; nothing
    // better can be done if it fails.
    static_cast<void>(_putenv("TZ="));
    _tzset();
}

} // namespace

void prepare_output() {
    // Windows has no SIGPIPE: a write to a closed pipe fails and is ignored.
}

bool read_local_time(tm& now) {
    set_aside_unreadable_tz();
    // time() returns -1 both on failure and for the second before the epoch;
    // errno tells the two apart.
    errno = 0;
    const time_t seconds = time(nullptr);
    if (seconds == static_cast<time_t>(-1) && errno != 0)
        return false;
    return localtime_s(&now, &seconds) == 0;
}

} // namespace quorvel::platform
