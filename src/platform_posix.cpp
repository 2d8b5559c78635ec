#include "platform.hpp"

#include <signal.h>
#include <stdio.h>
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
    const time_t seconds = clock.tv_sec;
    return localtime_r(&seconds, &now) != nullptr;
}

void write_stdout(const char* bytes, size_t size) {
    // A closed or full stdout must not change the verdict, and there is
    // nowhere else to report the failure to.
    static_cast<void>(fwrite(bytes, 1, size, stdout));
    static_cast<void>(fflush(stdout));
}

} // namespace quorvel::platform
