#pragma once

#include "local_time.hpp"

#include <stddef.h>

namespace quorvel::platform {

// A tz::file_reader over open/read/close: the file's first `capacity` bytes
// (all of it when it is shorter); missing when there is no such file,
// failed when it cannot be read (a folder, no permission) or a part of its
// path is a file, where a folder should be.
tz::file_read read_file_start(const char* path, unsigned char* buffer, size_t capacity,
                              size_t& size);

// A tz::link_reader over readlink.
bool read_link_target(const char* path, char* target, size_t capacity);

} // namespace quorvel::platform
