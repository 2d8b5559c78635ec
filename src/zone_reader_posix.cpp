#include "zone_reader.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace quorvel::platform {

namespace {

// Fills `buffer` up to `capacity`; the count read, or -1 on an error.
ssize_t read_up_to(int file, unsigned char* buffer, size_t capacity) {
    size_t filled = 0;
    while (filled < capacity) {
        const ssize_t got = read(file, buffer + filled, capacity - filled);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        filled += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

} // namespace

tz::zone_settings zone_settings_from_environment() {
    return {getenv("TZ"), getenv("TZDIR")};
}

tz::file_read read_file_start(const char* path, unsigned char* buffer, size_t capacity,
                              size_t& size) {
    // No O_CLOEXEC: nothing is ever executed, and musl pays a system call
    // of its own for the flag.
    const int file = open(path, O_RDONLY);
    // No such file, or a part of its path that is no folder; anything else
    // (no permission, a loop of links) is a file that exists.
    if (file < 0)
        return errno == ENOENT || errno == ENOTDIR ? tz::file_read::missing : tz::file_read::failed;
    // What lies past the buffer is never read: a file that fills it is
    // refused by the caller.
    const ssize_t got = read_up_to(file, buffer, capacity);
    static_cast<void>(close(file));
    size = got >= 0 ? static_cast<size_t>(got) : 0;
    return got >= 0 ? tz::file_read::done : tz::file_read::failed;
}

} // namespace quorvel::platform
