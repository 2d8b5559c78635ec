#include "zone_reader_posix.hpp"

#include <errno.h>
#include <fcntl.h>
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

bool read_whole_file(const char* path, unsigned char* buffer, size_t capacity, size_t& size) {
    // No O_CLOEXEC: nothing is ever executed, and musl pays a system call
    // of its own for the flag.
    const int file = open(path, O_RDONLY);
    if (file < 0)
        return false;
    const ssize_t got = read_up_to(file, buffer, capacity);
    // One byte more than fits tells a file that was cut short from one that
    // ends exactly at the buffer's end.
    unsigned char extra = 0;
    const bool whole =
        got >= 0 && (static_cast<size_t>(got) < capacity || read_up_to(file, &extra, 1) == 0);
    static_cast<void>(close(file));
    size = whole ? static_cast<size_t>(got) : 0;
    return whole;
}

} // namespace quorvel::platform
