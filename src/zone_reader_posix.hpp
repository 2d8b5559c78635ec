#pragma once

#include <stddef.h>

namespace quorvel::platform {

// A tz::file_reader over open/read/close: the file's first `capacity` bytes
// (all of it when it is shorter), or false when it cannot be read (a
// directory, a missing file).
bool read_file_start(const char* path, unsigned char* buffer, size_t capacity, size_t& size);

} // namespace quorvel::platform
