#include "platform.hpp"

#include <errno.h>
#include <stdio.h>
#include <time.h>

namespace quorvel::platform {

void prepare_output() {
    // Windows has no SIGPIPE: a write to a closed pipe fails and is ignored.
}

bool read_local_time(tm& now) {
    // time() returns -1 both on failure and for the second before the epoch;
    // errno tells the two apart.
    errno = 0;
    const time_t seconds = time(nullptr);
    if (seconds == static_cast<time_t>(-1) && errno != 0)
        return false;
    return localtime_s(&now, &seconds) == 0;
}

void write_stdout(const char* bytes, size_t size) {
    // A closed or full stdout must not change the verdict, and there is
    // nowhere else to report the failure to.
    static_cast<void>(fwrite(bytes, 1, size, stdout));
    static_cast<void>(fflush(stdout));
}

} // namespace quorvel::platform
