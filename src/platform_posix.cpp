#include "platform.hpp"

#include "local_time.hpp"
#include "zone_reader.hpp"

#include <signal.h>
#include <time.h>

namespace quorvel::platform {

void prepare_output() {
    // Nothing better can be done if this fails: the run goes on either way.
    static_cast<void>(signal(SIGPIPE, SIG_IGN));
}

bool read_local_time(tm& now) {
    // clock_gettime reports failure apart from its value, so that the second
    // before the epoch, which time() would return as -1, is a moment like any
    // other.
    timespec clock{};
    if (clock_gettime(CLOCK_REALTIME, &clock) != 0)
        return false;
    // The zone is read here rather than by the C library, which need not be
    // the system's own: a static executable carries its own C library, and
    // that one may read TZ in ways the system's `date` does not.
    return tz::local_time(clock.tv_sec, zone_settings_from_environment(), read_file_start, now);
}

} // namespace quorvel::platform
