#pragma once

#include "local_time.hpp"

#include <stddef.h>

// How this platform hands TZ, TZDIR and zone files to the shared reading of
// TZ (local_time.hpp). Each OS has a file of its own behind these calls.
namespace quorvel::platform {

// TZ and TZDIR as the shared reading takes them: UTF-8, null when unset,
// with the places the platform keeps its zones. On Windows an empty TZ
// counts as unset, and there is no system zone or zone folder: names are
// looked up under TZDIR and in the built-in table.
tz::zone_settings zone_settings_from_environment();

// A tz::file_reader over the platform's files: the file's first `capacity`
// bytes (all of it when it is shorter); missing when there is no such file
// or folder on its way, failed when it cannot be read (a folder, no
// permission).
tz::file_read read_file_start(const char* path, unsigned char* buffer, size_t capacity,
                              size_t& size);

} // namespace quorvel::platform
