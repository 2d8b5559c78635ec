#include "zone_table.hpp"

#include <string.h>

namespace quorvel::tz {

namespace {

constexpr size_t header_size = 16;
constexpr size_t version_size = 8;
constexpr size_t name_record = 4;  // name offset, entry number
constexpr size_t entry_record = 2; // entry offset
constexpr size_t entry_head = 3;   // type count, transition count, footer length
constexpr unsigned type_size = 6;

unsigned read_16(const unsigned char* at) {
    return unsigned{at[0]} << 8 | at[1];
}

// The table's parts, each checked to lie inside its bytes.
struct table_parts {
    unsigned name_count, entry_count;
    const unsigned char* names;   // name_count records
    const unsigned char* entries; // entry_count records
    const char* name_pool;
    size_t name_pool_size;
    const unsigned char* entry_pool;
    size_t entry_pool_size;
};

bool split_table(const unsigned char* table, size_t size, table_parts& parts) {
    if (size < header_size)
        return false;
    parts.name_count = read_16(table);
    parts.entry_count = read_16(table + 2);
    parts.name_pool_size = read_16(table + 4);
    parts.entry_pool_size = read_16(table + 6);
    const size_t needed = header_size + parts.name_count * name_record +
                          parts.entry_count * entry_record + parts.name_pool_size +
                          parts.entry_pool_size;
    if (needed > size)
        return false;
    parts.names = table + header_size;
    parts.entries = parts.names + parts.name_count * name_record;
    parts.name_pool =
        reinterpret_cast<const char*>(parts.entries + parts.entry_count * entry_record);
    parts.entry_pool =
        reinterpret_cast<const unsigned char*>(parts.name_pool) + parts.name_pool_size;
    return true;
}

// The name of record `index`, or null when it does not lie, terminator
// and all, inside the name pool.
const char* name_at(const table_parts& parts, unsigned index) {
    const size_t offset = read_16(parts.names + size_t{index} * name_record);
    if (offset >= parts.name_pool_size)
        return nullptr;
    const char* name = parts.name_pool + offset;
    return memchr(name, '\0', parts.name_pool_size - offset) != nullptr ? name : nullptr;
}

// The record of `name`, or -1; -2 when a name on the way is damaged.
int search_names(const table_parts& parts, const char* name) {
    unsigned low = 0;
    unsigned high = parts.name_count;
    while (low < high) {
        const unsigned middle = low + (high - low) / 2;
        const char* candidate = name_at(parts, middle);
        if (candidate == nullptr)
            return -2;
        const int order = strcmp(name, candidate);
        if (order == 0)
            return static_cast<int>(middle);
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return -1;
}

zone_fault read_entry(const table_parts& parts, unsigned number, zone_data& zone) {
    if (number >= parts.entry_count)
        return zone_fault::bad_entry;
    const size_t offset = read_16(parts.entries + size_t{number} * entry_record);
    if (offset > parts.entry_pool_size || parts.entry_pool_size - offset < entry_head)
        return zone_fault::bad_entry;
    const unsigned char* entry = parts.entry_pool + offset;
    const size_t type_count = entry[0];
    const size_t time_count = entry[1];
    const size_t footer_length = entry[2];
    const size_t body = time_count * 9 + type_count * type_size + footer_length;
    if (parts.entry_pool_size - offset - entry_head < body)
        return zone_fault::bad_entry;
    zone = zone_data{};
    zone.width = 8;
    zone.time_count = static_cast<uint32_t>(time_count);
    zone.type_count = static_cast<uint32_t>(type_count);
    zone.times = entry + entry_head;
    zone.indices = zone.times + time_count * 8;
    zone.types = zone.indices + time_count;
    // Types carry no names: one designation character stands for all.
    const zone_fault fault = check_zone(zone, 1);
    if (fault != zone_fault::none)
        return fault;
    const auto* footer = reinterpret_cast<const char*>(zone.types + type_count * type_size);
    zone.has_rule = footer_length > 0;
    if (zone.has_rule && parse_posix_rule(footer, footer_length, zone.rule) != rule_fault::none)
        return zone_fault::bad_footer;
    return zone_fault::none;
}

} // namespace

zone_fault find_table_zone(const unsigned char* table, size_t size, const char* name,
                           zone_data& zone) {
    table_parts parts{};
    if (!split_table(table, size, parts))
        return zone_fault::truncated;
    const int found = search_names(parts, name);
    if (found == -2)
        return zone_fault::bad_name;
    if (found < 0)
        return zone_fault::not_in_table;
    const unsigned number = read_16(parts.names + size_t(found) * name_record + 2);
    return read_entry(parts, number, zone);
}

table_version zone_table_version(const unsigned char* table, size_t size) {
    table_version version{};
    if (size >= header_size)
        memcpy(version.text, table + 8, version_size);
    return version;
}

} // namespace quorvel::tz
