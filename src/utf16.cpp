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

// The byte count of a UTF-8 sequence that starts with `lead`; 0 for a byte
// that starts none (a continuation byte, or 0xF8 and above).
size_t sequence_size(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead < 0xF8 ? 4 : 0;
}

// The code point of the well-formed UTF-8 sequence at `text` and its length
// in `size`; false for an ill-formed one: a stray continuation byte, a
// sequence cut short (by the NUL too), an overlong form, a surrogate, or a
// value past U+10FFFF.
bool decode_utf8(const unsigned char* text, unsigned long& code_point, size_t& size) {
    // By length: the bits of the lead byte that belong to the code point,
    // and the least code point that needs that length.
    constexpr unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    constexpr unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    size = sequence_size(text[0]);
    if (size == 0)
        return false;
    code_point = text[0] & lead_bits[size];
    for (size_t i = 1; i < size; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return false;
        code_point = (code_point << 6) | (text[i] & 0x3F);
    }
    return code_point >= least[size] && code_point <= 0x10FFFF && !is_high_surrogate(code_point) &&
           !is_low_surrogate(code_point);
}

// Appends one code point's UTF-16 units; false when they do not fit before
// the unit kept for the NUL.
bool append_units(unsigned long code_point, wchar_t* out, size_t capacity, size_t& used) {
    const size_t count = code_point < 0x10000 ? 1 : 2;
    if (capacity - used < count + 1)
        return false;
    if (count == 1) {
        out[used++] = static_cast<wchar_t>(code_point);
        return true;
    }
    const unsigned long above_plane = code_point - 0x10000;
    out[used++] = static_cast<wchar_t>(0xD800 + (above_plane >> 10));
    out[used++] = static_cast<wchar_t>(0xDC00 + (above_plane & 0x3FF));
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

bool utf8_to_utf16(const char* text, wchar_t* out, size_t capacity, size_t& length) {
    length = 0;
    if (capacity == 0)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t used = 0;
    while (*bytes != 0) {
        unsigned long code_point = 0;
        size_t size = 0;
        if (!decode_utf8(bytes, code_point, size) ||
            !append_units(code_point, out, capacity, used)) {
            out[0] = L'\0';
            return false;
        }
        bytes += size;
    }
    out[used] = L'\0';
    length = used;
    return true;
}

} // namespace quorvel
