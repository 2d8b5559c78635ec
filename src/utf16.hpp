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

// Converts a NUL-terminated UTF-8 string to UTF-16 in `out`, NUL-terminated,
// one code unit per wchar_t; a code point above U+FFFF takes a surrogate
// pair. The inverse of utf16_to_utf8 for text without unpaired surrogates;
// a path made from such text names the file its UTF-16 form names. There
// are never more units than bytes. False, with `out` holding L"" when
// `capacity` allows and `length` 0, when the text is not well-formed UTF-8
// (no byte of it is guessed at) or the result does not fit.
bool utf8_to_utf16(const char* text, wchar_t* out, size_t capacity, size_t& length);

} // namespace quorvel
