#include "zone_name.hpp"

#include "ascii.hpp"

#include <string.h>

namespace quorvel::tz {

namespace {

// One part of a path: the bytes between two slashes, or an end.
struct part {
    const char* text;
    size_t length;

    bool is(const char* word) const {
        return length == strlen(word) && memcmp(text, word, length) == 0;
    }
    // Nothing after it but the terminator.
    bool is_last() const { return text[length] == '\0'; }
};

part part_at(const char* text) {
    size_t length = 0;
    while (text[length] != '\0' && text[length] != '/')
        ++length;
    return {text, length};
}

// The bytes tz's rules allow in a zone name's part (ASCII letters and
// digits, '-', '_', '+' and '.'), as a table: a name is read a byte at a
// time on every run without a zone file.
struct byte_set {
    bool has[256];
};

constexpr byte_set name_bytes() {
    byte_set set{};
    for (int c = 0; c < 256; ++c)
        set.has[c] = ascii::is_letter(static_cast<char>(c)) ||
                     ascii::is_digit(static_cast<char>(c)) || c == '-' || c == '_' || c == '+' ||
                     c == '.';
    return set;
}

constexpr byte_set name_byte = name_bytes();

// Whether the terminated `name` lies in the folder `folder`; it stops at the
// terminator, so a name shorter than the folder's is never read past.
bool is_under(const char* name, const char* folder) {
    size_t i = 0;
    for (; folder[i] != '\0'; ++i) {
        if (name[i] != folder[i])
            return false;
    }
    return name[i] == '/';
}

// A name written part by part into the caller's buffer, each part as it is
// read, and taken back when it turns out to be "." or "..": one pass. With no
// room for a byte and a terminator nothing is written, not even into a
// buffer of no bytes.
class name_builder {
  public:
    name_builder(char* out, size_t capacity) : out_(out), capacity_(capacity) {}

    // False when the byte and a terminator would not fit.
    bool add(char c) {
        if (capacity_ - length_ < 2)
            return false;
        out_[length_++] = c;
        return true;
    }

    // The part written since the last end_part.
    part last_part() const { return {out_ + part_start_, length_ - part_start_}; }

    // Ends the part just written, keeping it ("Europe" before "/Berlin"),
    // dropping it ("", "."), or folding it with the one before (".."):
    // false when there is none, which leaves the zone folder.
    bool end_part() {
        const part p = last_part();
        if (p.length == 0 || p.is("."))
            length_ = part_start_;
        else if (p.is(".."))
            return fold();
        else if (!add('/'))
            return false;
        part_start_ = length_;
        return true;
    }

    // Terminates the name, without the "posix/" folder, whose zones are the
    // zones themselves; false for a "right/" zone. The name is never empty
    // here: its last part was no folder's.
    bool finish() {
        out_[length_] = '\0';
        if (is_under(out_, "posix"))
            memmove(out_, out_ + 6, length_ - 5);
        return !is_under(out_, "right");
    }

  private:
    bool fold() {
        if (part_start_ == 0)
            return false;
        length_ = part_start_ - 1;
        while (length_ > 0 && out_[length_ - 1] != '/')
            --length_;
        part_start_ = length_;
        return true;
    }

    char* out_;
    size_t capacity_;
    size_t length_ = 0;
    size_t part_start_ = 0;
};

// A last part that only a folder can have: "Europe/Berlin/" is no file even
// where Europe/Berlin is one.
bool names_a_folder(part last) {
    return last.length == 0 || last.is(".") || last.is("..");
}

} // namespace

bool normal_zone_name(const char* spelling, char* out, size_t capacity) {
    name_builder name(out, capacity);
    for (const char* at = spelling; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        const bool taken = byte == '/' ? name.end_part() : name_byte.has[byte] && name.add(*at);
        if (!taken)
            return false;
    }
    return !names_a_folder(name.last_part()) && name.finish();
}

const char* name_after_zone_folder(const char* path) {
    const char* after = nullptr;
    for (part p = part_at(path);; p = part_at(p.text + p.length + 1)) {
        if (p.is("zoneinfo"))
            after = p.is_last() ? p.text + p.length : p.text + p.length + 1;
        if (p.is_last())
            return after;
    }
}

} // namespace quorvel::tz
