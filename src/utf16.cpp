#include "utf16.hpp"

namespace quorvel {

namespace {

constexpr unsigned long replacement_character = 0xFFFD;

// wchar_t is unsigned on Windows, signed on POSIX, where a negative value
// counts as one beyond sixteen bits.
unsigned long unit_value(wchar_t unit) {
    return static_cast<unsigned long>(static_cast<unsigned int>(unit));
}

bool is_high_surrogate(unsigned long unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(unsigned long unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends one code point's UTF-8 bytes; false when they do not fit before the
// byte kept for the NUL.
bool append_code_point(unsigned long code_point, char* out, size_t capacity, size_t& used) {
    unsigned char bytes[4];
    size_t count = 0;
    if (code_point < 0x80) {
        bytes[count++] = static_cast<unsigned char>(code_point);
    } else if (code_point < 0x800) {
        bytes[count++] = static_cast<unsigned char>(0xC0 | (code_point >> 6));
        bytes[count++] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        bytes[count++] = static_cast<unsigned char>(0xE0 | (code_point >> 12));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    } else {
        bytes[count++] = static_cast<unsigned char>(0xF0 | (code_point >> 18));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes[count++] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    }
    if (capacity - used < count + 1)
        return false;
    for (size_t i = 0; i < count; ++i)
        out[used++] = static_cast<char>(bytes[i]);
    return true;
}

} // namespace

bool utf16_to_utf8(const wchar_t* text, char* out, size_t capacity, size_t& length) {
    length = 0;
    if (capacity == 0)
        return false;
    size_t used = 0;
    for (const wchar_t* unit = text; *unit != L'\0'; ++unit) {
        const unsigned long value = unit_value(*unit);
        unsigned long code_point = value;
        if (value > 0xFFFF || is_low_surrogate(value)) {
            code_point = replacement_character;
        } else if (is_high_surrogate(value)) {
            const unsigned long next = unit_value(unit[1]);
            if (is_low_surrogate(next)) {
                code_point = 0x10000 + ((value - 0xD800) << 10) + (next - 0xDC00);
                ++unit;
            } else {
                code_point = replacement_character;
            }
        }
        if (!append_code_point(code_point, out, capacity, used)) {
            out[0] = '\0';
            return false;
        }
    }
    out[used] = '\0';
    length = used;
    return true;
}

} // namespace quorvel
