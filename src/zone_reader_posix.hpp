#pragma once

#include <stddef.h>

namespace quorvel::platform {

// A tz::file_reader over open/read/close: the whole file, or false when it
// cannot be read (a directory, a missing file) or holds more than
// `capacity` bytes (/dev/zero).
bool read_whole_file(const char* path, unsigned char* buffer, size_t capacity, size_t& size);

} // namespace quorvel::platform
