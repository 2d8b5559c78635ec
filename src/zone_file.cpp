#include "zone_file.hpp"

#include "big_endian.hpp"
#include "civil_time.hpp"
#include "posix_tz.hpp"

#include <string.h>

namespace quorvel::tz {

namespace {

constexpr size_t header_size = 44;
constexpr unsigned type_size = 6;

int64_t read_signed(const unsigned char* at, unsigned width) {
    if (width == 4)
        return static_cast<int32_t>(big_endian_32(at));
    return static_cast<int64_t>(big_endian_64(at));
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

zone_fault read_header(byte_reader& reader, header& head) {
    const unsigned char* at = reader.take(header_size);
    if (at == nullptr || at[0] != 'T' || at[1] != 'Z' || at[2] != 'i' || at[3] != 'f')
        return zone_fault::no_magic;
    head.version = at[4];
    const unsigned char* counts = at + 20;
    head.utc_flags = big_endian_32(counts);
    head.standard_flags = big_endian_32(counts + 4);
    head.leaps = big_endian_32(counts + 8);
    head.times = big_endian_32(counts + 12);
    head.types = big_endian_32(counts + 16);
    head.characters = big_endian_32(counts + 20);
    if (head.types == 0)
        return zone_fault::no_types;
    if (head.characters == 0)
        return zone_fault::no_characters;
    // The flag counts should be 0 or the type count; glibc takes any count
    // up to the type count, and so does `date`.
    if (head.utc_flags > head.types || head.standard_flags > head.types)
        return zone_fault::flag_counts;
    return zone_fault::none;
}

// Bytes of the data block that follows a header; 64-bit arithmetic, so that
// no count can wrap it.
uint64_t data_size(const header& head, unsigned width) {
    return uint64_t{head.times} * (width + 1) + uint64_t{head.types} * type_size + head.characters +
           uint64_t{head.leaps} * (width + 4) + head.standard_flags + head.utc_flags;
}

// Every type and transition is checked, not only those a lookup uses:
// glibc refuses the whole file for one bad index anywhere, and `date` must
// agree with us.
zone_fault types_valid(const zone_data& zone, uint32_t characters) {
    for (uint32_t i = 0; i < zone.type_count; ++i) {
        const unsigned char* type = zone.types + size_t{i} * type_size;
        if (type[4] > 1)
            return zone_fault::bad_daylight_flag;
        if (type[5] >= characters)
            return zone_fault::bad_designation;
    }
    return zone_fault::none;
}

// Every transition is checked on every run, so the loops have no early
// exit, which lets the compiler keep them to a few instructions a
// transition (the first to a handful for many). Unsorted transitions would
// send the binary search astray.
template <unsigned width> zone_fault transitions_valid(const zone_data& zone) {
    unsigned char highest_index = 0;
    for (uint32_t i = 0; i < zone.time_count; ++i)
        highest_index = zone.indices[i] > highest_index ? zone.indices[i] : highest_index;
    if (zone.time_count > 0 && highest_index >= zone.type_count)
        return zone_fault::bad_type_index;
    bool unsorted = false;
    int64_t previous = zone.time_count > 0 ? read_signed(zone.times, width) : 0;
    for (uint32_t i = 1; i < zone.time_count; ++i) {
        const int64_t time = read_signed(zone.times + size_t{i} * width, width);
        unsorted |= time <= previous;
        previous = time;
    }
    return unsorted ? zone_fault::unsorted : zone_fault::none;
}

// Before the first transition, and without any, glibc shows the first type
// that is standard time (a file may begin with a daylight type), else type 0.
uint32_t first_standard_type(const zone_data& zone) {
    for (uint32_t i = 0; i < zone.type_count; ++i)
        if (zone.types[size_t{i} * type_size + 4] == 0)
            return i;
    return 0;
}

zone_fault read_data(byte_reader& reader, const header& head, unsigned width, zone_data& zone) {
    const unsigned char* data = reader.take(data_size(head, width));
    if (data == nullptr)
        return zone_fault::truncated;
    zone.width = width;
    zone.time_count = head.times;
    zone.type_count = head.types;
    zone.leap_count = head.leaps;
    zone.times = data;
    zone.indices = zone.times + size_t{head.times} * width;
    zone.types = zone.indices + head.times;
    zone.leaps = zone.types + size_t{head.types} * type_size + head.characters;
    return check_zone(zone, head.characters);
}

// "\nTZ string\n" right after the 64-bit data, and nothing after it. An
// empty string leaves the last transition's type in force, as the format
// allows; a missing or damaged footer makes the file damaged.
zone_fault read_footer(const byte_reader& reader, zone_data& zone) {
    const auto* text = reinterpret_cast<const char*>(reader.position());
    const size_t size = reader.left();
    if (size == 0 || text[0] != '\n')
        return zone_fault::no_footer;
    size_t end = 1;
    while (end < size && text[end] != '\n')
        ++end;
    if (end == size)
        return zone_fault::unterminated_footer;
    if (end + 1 != size)
        return zone_fault::trailing_bytes;
    zone.has_rule = end > 1;
    if (zone.has_rule && parse_posix_rule(text + 1, end - 1, zone.rule) != rule_fault::none)
        return zone_fault::bad_footer;
    return zone_fault::none;
}

// The index of the last transition at or before `instant`; -1 before the
// first.
int64_t last_transition(const zone_data& zone, int64_t instant) {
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
    return {static_cast<int32_t>(big_endian_32(type)), type[4] != 0};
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

zone_fault check_zone(zone_data& zone, uint32_t characters) {
    if (zone.type_count == 0)
        return zone_fault::no_types;
    zone.first_standard = first_standard_type(zone);
    const zone_fault types = types_valid(zone, characters);
    if (types != zone_fault::none)
        return types;
    return zone.width == 4 ? transitions_valid<4>(zone) : transitions_valid<8>(zone);
}

zone_fault read_zone(const unsigned char* bytes, size_t size, zone_data& zone) {
    byte_reader reader(bytes, size);
    header head{};
    zone_fault fault = read_header(reader, head);
    if (fault != zone_fault::none)
        return fault;
    if (head.version == 0) {
        fault = read_data(reader, head, 4, zone);
        return fault != zone_fault::none || reader.left() == 0 ? fault : zone_fault::trailing_bytes;
    }
    // Version 2 and later repeat the data with 64-bit instants after the
    // 32-bit block, which is skipped.
    if (reader.take(data_size(head, 4)) == nullptr)
        return zone_fault::truncated;
    fault = read_header(reader, head);
    if (fault == zone_fault::none)
        fault = read_data(reader, head, 8, zone);
    return fault != zone_fault::none ? fault : read_footer(reader, zone);
}

bool zone_local_time(const zone_data& zone, int64_t instant, tm& out) {
    if (!civil::in_range(instant))
        return false;
    const int64_t last = last_transition(zone, instant - zone.base);
    const leap_state leap = leap_at(zone, instant);
    // The footer's changes fall on the clock without leap seconds.
    const int64_t corrected = instant - leap.correction;
    local_type type = type_at(zone, zone.first_standard);
    if (last + 1 == int64_t{zone.time_count} && last >= 0 && zone.has_rule)
        type = rule_type_at(zone.rule, corrected);
    else if (last >= 0)
        type = type_at(zone, zone.indices[last]);
    if (!civil::broken_down(corrected + type.offset, out))
        return false;
    out.tm_isdst = type.is_daylight ? 1 : 0;
    // The inserted second repeats the local second before it, one on; at a
    // whole minute that is second 60.
    if (leap.inserted)
        ++out.tm_sec;
    return true;
}

} // namespace quorvel::tz
