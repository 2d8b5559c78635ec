#pragma once

#include <stdint.h>
#include <string.h>

// Big-endian numbers whatever the host's byte order. Every transition of a
// zone is read on each run, so where the compiler offers it an instant is
// one load and a byte swap: written byte by byte, the loops over the
// transitions compile to code that runs some 900 more instructions for New
// York's file (callgrind, static x86_64).
namespace quorvel::tz {

inline uint32_t big_endian_16(const unsigned char* at) {
    return uint32_t{at[0]} << 8 | at[1];
}

// The bytes at `at` as they lie in memory.
template <typename number> number raw_load(const unsigned char* at) {
    number raw;
    memcpy(&raw, at, sizeof raw);
    return raw;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline uint32_t big_endian_32(const unsigned char* at) {
    return __builtin_bswap32(raw_load<uint32_t>(at));
}
inline uint64_t big_endian_64(const unsigned char* at) {
    return __builtin_bswap64(raw_load<uint64_t>(at));
}
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline uint32_t big_endian_32(const unsigned char* at) {
    return raw_load<uint32_t>(at);
}
inline uint64_t big_endian_64(const unsigned char* at) {
    return raw_load<uint64_t>(at);
}
#else
inline uint32_t big_endian_32(const unsigned char* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}
inline uint64_t big_endian_64(const unsigned char* at) {
    return uint64_t{big_endian_32(at)} << 32 | big_endian_32(at + 4);
}
#endif

} // namespace quorvel::tz
