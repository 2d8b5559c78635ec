#pragma once

#include <stddef.h>

namespace quorvel {

// Converts a NUL-terminated UTF-16 string to UTF-8 in `out`, NUL-terminated.
// Each wchar_t holds one UTF-16 code unit, as on Windows; a surrogate that is
// not part of a pair, or a value above 0xFFFF, becomes U+FFFD, so that no
// unit can turn into an ASCII character. At most three bytes per unit, plus
// the NUL, are needed. False, with `out` holding "" when `capacity` allows,
// when the result does not fit; `length` is then 0.
bool utf16_to_utf8(const wchar_t* text, char* out, size_t capacity, size_t& length);

} // namespace quorvel
