#pragma once

#include "zone_reader.hpp"

#include <stddef.h>

// What the POSIX platform adds to the shared reading of TZ: the target of
// /etc/localtime's link, which names the system's zone where its file is
// gone.
namespace quorvel::platform {

// A tz::link_reader over readlink.
bool read_link_target(const char* path, char* target, size_t capacity);

} // namespace quorvel::platform
