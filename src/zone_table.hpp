#pragma once

#include "zone_file.hpp"

#include <stddef.h>

// The rules of every zone name of the tz database from the start of the
// table's release year on (1 January 00:00 at UTC+14), for a machine
// without a zone database. The table's bytes are laid out as
// tools/make-zone-table.py describes; zone-table/ holds the built-in one.
namespace quorvel::tz {

extern const unsigned char builtin_zone_table[];
extern const size_t builtin_zone_table_size;

// Finds `name` in the table's `size` bytes (a binary search over its
// folders, then over the names in the folder) and points `zone` at its
// entry: transitions with 32-bit instants counted from the table's start,
// their types and the footer's rule. Every offset and count of the table
// that the search and the entry use is checked against its bounds first;
// `zone` is of use only when the result is none.
zone_fault find_table_zone(const unsigned char* table, size_t size, const char* name,
                           zone_data& zone);

// The tzdata release the table was made from ("2026f"), or "" when the
// table is too short to say.
struct table_version {
    char text[9];
};
table_version zone_table_version(const unsigned char* table, size_t size);

} // namespace quorvel::tz
