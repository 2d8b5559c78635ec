#include "zone_file.hpp"

#include "civil_time.hpp"
#include "posix_tz.hpp"

namespace quorvel::tz {

namespace {

constexpr size_t header_size = 44;
constexpr unsigned type_size = 6;
// The longest footer a rule string needs in practice, and a bound on the
// copy made of it.
constexpr size_t max_footer = 255;

// Big-endian, byte by byte, so that the host's byte order never matters.
uint64_t big_endian(const unsigned char* at, unsigned width) {
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = value << 8 | at[i];
    return value;
}

int64_t read_signed(const unsigned char* at, unsigned width) {
    const uint64_t value = big_endian(at, width);
    if (width == 4)
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<int64_t>(value);
}

// A cursor over the file that refuses to move past its end.
class byte_reader {
  public:
    byte_reader(const unsigned char* bytes, size_t size) : at_(bytes), left_(size) {}

    const unsigned char* take(uint64_t count) {
        if (count > left_)
            return nullptr;
        const unsigned char* taken = at_;
        at_ += count;
        left_ -= static_cast<size_t>(count);
        return taken;
    }

    size_t left() const { return left_; }
    const unsigned char* position() const { return at_; }

  private:
    const unsigned char* at_;
    size_t left_;
};

struct header {
    unsigned char version;
    uint32_t utc_flags, standard_flags, leaps, times, types, characters;
};

bool read_header(byte_reader& reader, header& head) {
    const unsigned char* at = reader.take(header_size);
    if (at == nullptr || at[0] != 'T' || at[1] != 'Z' || at[2] != 'i' || at[3] != 'f')
        return false;
    head.version = at[4];
    const unsigned char* counts = at + 20;
    head.utc_flags = static_cast<uint32_t>(big_endian(counts, 4));
    head.standard_flags = static_cast<uint32_t>(big_endian(counts + 4, 4));
    head.leaps = static_cast<uint32_t>(big_endian(counts + 8, 4));
    head.times = static_cast<uint32_t>(big_endian(counts + 12, 4));
    head.types = static_cast<uint32_t>(big_endian(counts + 16, 4));
    head.characters = static_cast<uint32_t>(big_endian(counts + 20, 4));
    // The flag counts should be 0 or the type count; glibc takes any count
    // up to the type count, and so does `date`.
    return head.types != 0 && head.characters != 0 && head.utc_flags <= head.types &&
           head.standard_flags <= head.types;
}

// Bytes of the data block that follows a header; 64-bit arithmetic, so that
// no count can wrap it.
uint64_t data_size(const header& head, unsigned width) {
    return uint64_t{head.times} * (width + 1) + uint64_t{head.types} * type_size + head.characters +
           uint64_t{head.leaps} * (width + 4) + head.standard_flags + head.utc_flags;
}

// Every index is checked, not only the one a lookup uses: glibc refuses the
// whole file for one bad index anywhere, and `date` must agree with us.
bool types_valid(const zone_data& zone, uint32_t characters) {
    for (uint32_t i = 0; i < zone.type_count; ++i) {
        const unsigned char* type = zone.types + size_t{i} * type_size;
        if (type[4] > 1 || type[5] >= characters)
            return false;
    }
    for (uint32_t i = 0; i < zone.time_count; ++i)
        if (zone.indices[i] >= zone.type_count)
            return false;
    return true;
}

bool read_data(byte_reader& reader, const header& head, unsigned width, zone_data& zone) {
    const unsigned char* data = reader.take(data_size(head, width));
    if (data == nullptr)
        return false;
    zone.width = width;
    zone.time_count = head.times;
    zone.type_count = head.types;
    zone.leap_count = head.leaps;
    zone.times = data;
    zone.indices = zone.times + size_t{head.times} * width;
    zone.types = zone.indices + head.times;
    zone.leaps = zone.types + size_t{head.types} * type_size + head.characters;
    return types_valid(zone, head.characters);
}

// "\nTZ string\n" right after the 64-bit data; an absent or damaged footer
// leaves the last transition's type in force.
void read_footer(const byte_reader& reader, zone_data& zone) {
    const auto* text = reinterpret_cast<const char*>(reader.position());
    const size_t size = reader.left();
    if (size < 2 || text[0] != '\n')
        return;
    for (size_t i = 1; i < size && i <= max_footer + 1; ++i) {
        if (text[i] == '\n') {
            zone.footer = text + 1;
            zone.footer_size = i - 1;
            return;
        }
    }
}

// The index of the last transition at or before `instant`; -1 before the
// first. The first transition is looked at on its own, as glibc does, so
// that a file whose transitions are out of order reads as it does there.
int64_t last_transition(const zone_data& zone, int64_t instant) {
    if (zone.time_count == 0 || instant < read_signed(zone.times, zone.width))
        return -1;
    int64_t low = 0;
    int64_t high = zone.time_count;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (read_signed(zone.times + middle * zone.width, zone.width) <= instant)
            low = middle + 1;
        else
            high = middle;
    }
    return low - 1;
}

local_type type_at(const zone_data& zone, uint32_t index) {
    const unsigned char* type = zone.types + size_t{index} * type_size;
    return {static_cast<int32_t>(static_cast<uint32_t>(big_endian(type, 4))), type[4] != 0};
}

bool footer_type(const zone_data& zone, int64_t utc, local_type& type) {
    if (zone.footer == nullptr || zone.footer_size == 0)
        return false;
    char text[max_footer + 1];
    for (size_t i = 0; i < zone.footer_size; ++i)
        text[i] = zone.footer[i];
    text[zone.footer_size] = '\0';
    posix_rule rule;
    if (!parse_posix_rule(text, rule))
        return false;
    type = rule_type_at(rule, utc);
    return true;
}

// The leap-second correction in force at `instant`, and whether `instant` is
// itself an inserted leap second.
struct leap_state {
    int64_t correction = 0;
    bool inserted = false;
};

leap_state leap_at(const zone_data& zone, int64_t instant) {
    const unsigned record = zone.width + 4;
    for (uint32_t i = zone.leap_count; i-- > 0;) {
        const unsigned char* at = zone.leaps + size_t{i} * record;
        const int64_t occurs = read_signed(at, zone.width);
        if (occurs > instant)
            continue;
        leap_state state;
        state.correction = read_signed(at + zone.width, 4);
        const int64_t before = i > 0 ? read_signed(at - record + zone.width, 4) : 0;
        state.inserted = occurs == instant && state.correction > before;
        return state;
    }
    return {};
}

} // namespace

bool read_zone(const unsigned char* bytes, size_t size, zone_data& zone) {
    byte_reader reader(bytes, size);
    header head{};
    if (!read_header(reader, head))
        return false;
    if (head.version == 0)
        return read_data(reader, head, 4, zone);
    // Version 2 and later repeat the data with 64-bit instants after the
    // 32-bit block, which is skipped.
    if (reader.take(data_size(head, 4)) == nullptr || !read_header(reader, head) ||
        !read_data(reader, head, 8, zone))
        return false;
    read_footer(reader, zone);
    return true;
}

bool zone_local_time(const zone_data& zone, int64_t instant, tm& out) {
    if (instant > civil::max_seconds || instant < -civil::max_seconds)
        return false;
    const int64_t last = last_transition(zone, instant);
    const leap_state leap = leap_at(zone, instant);
    local_type type = type_at(zone, 0);
    // A zone without transitions keeps its first type, footer or not, as
    // glibc has it.
    const bool after_all = zone.time_count > 0 && last + 1 == int64_t{zone.time_count};
    if (!(after_all && footer_type(zone, instant - leap.correction, type)) && last >= 0)
        type = type_at(zone, zone.indices[last]);
    const int64_t local = instant - leap.correction - (leap.inserted ? 1 : 0) + type.offset;
    if (!civil::broken_down(local, out))
        return false;
    out.tm_isdst = type.is_daylight ? 1 : 0;
    if (leap.inserted)
        out.tm_sec = 60;
    return true;
}

} // namespace quorvel::tz
