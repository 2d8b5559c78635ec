#pragma once

#include <stddef.h>

// The many spellings of one zone name ("./Europe/Berlin", "Europe//Berlin",
// "posix/Europe/Berlin", "/usr/share/zoneinfo/Europe/Berlin") brought to the
// one name the built-in table knows it by. Pure text work: no file is looked
// at, so ".." is folded by the text alone.
namespace quorvel::tz {

// Room for a normal name: the longest zone name has 32 bytes, and tz's own
// rules keep each part to 14.
constexpr size_t max_zone_name = 128;

// Writes to `out`, terminated, the name `spelling` stands for under a zone
// folder: empty and "." parts dropped, each "x/.." folded to nothing, a
// leading "posix/" taken off (that folder holds the same zones). False when
// the spelling can name no zone that the table may stand in for, and then
// `out` holds nothing of use:
// - a byte that no zone name has (a rule string's ',', '<' or ':');
// - a ".." above the top, which leaves the zone folder;
// - a last part that is empty, "." or "..", which names a folder;
// - nothing left, or a result that does not fit in `capacity` bytes;
// - a zone of "right/", whose clock counts leap seconds, which the table's
//   zones do not.
bool normal_zone_name(const char* spelling, char* out, size_t capacity);

// The part of `path` after its last folder named "zoneinfo"
// ("/usr/share/zoneinfo/Europe/Berlin": "Europe/Berlin", and "" when the
// path ends in that folder); null when no folder of the path has that name.
const char* name_after_zone_folder(const char* path);

} // namespace quorvel::tz
