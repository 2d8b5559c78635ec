#include "zone_reader_posix.hpp"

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
    return {getenv("TZ"), getenv("TZDIR"), tz::system_zone, tz::system_zone_folder,
            read_link_target};
}

tz::file_read read_file_start(const char* path, unsigned char* buffer, size_t capacity,
                              size_t& size) {
    // No O_CLOEXEC: nothing is ever executed, and musl pays a system call
    // of its own for the flag.
    const int file = open(path, O_RDONLY);
    // No such file; anything else (no permission, a loop of links, a file
    // where a folder should be, as in "Europe/Berlin/") is a file that
    // exists, or a path that names none where the folders are there.
    if (file < 0)
        return errno == ENOENT ? tz::file_read::missing : tz::file_read::failed;
    // What lies past the buffer is never read: a file that fills it is
    // refused by the caller.
    const ssize_t got = read_up_to(file, buffer, capacity);
    static_cast<void>(close(file));
    size = got >= 0 ? static_cast<size_t>(got) : 0;
    return got >= 0 ? tz::file_read::done : tz::file_read::failed;
}

bool read_link_target(const char* path, char* target, size_t capacity) {
    if (capacity == 0)
        return false;
    const ssize_t length = readlink(path, target, capacity);
    // A target that fills the buffer may have been cut short.
    if (length < 0 || static_cast<size_t>(length) >= capacity)
        return false;
    target[length] = '\0';
    return true;
}

} // namespace quorvel::platform
