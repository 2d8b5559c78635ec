#include "zone_table.hpp"

#include <string.h>

namespace quorvel::tz {

namespace {

constexpr size_t header_size = 24;
constexpr size_t version_size = 8;
constexpr size_t folder_record = 4; // end of its name, end of its names
constexpr size_t name_record = 3;   // end of the name, entry number
constexpr size_t entry_record = 2;  // end of the entry
constexpr size_t entry_head = 2;    // type count, change count
constexpr size_t change_size = 5;   // instant, type
constexpr size_t type_size = 6;

unsigned read_16(const unsigned char* at) {
    return unsigned{at[0]} << 8 | at[1];
}

uint32_t read_32(const unsigned char* at) {
    return uint32_t{read_16(at)} << 16 | read_16(at + 2);
}

// The table's parts, each checked to lie inside its bytes.
struct table_parts {
    uint32_t start;
    unsigned folder_count, name_count, entry_count;
    const unsigned char* folders; // folder_count records
    const unsigned char* names;   // name_count records
    const unsigned char* entries; // entry_count records
    const char* folder_text;
    size_t folder_text_size;
    const char* name_text;
    size_t name_text_size;
    const unsigned char* entry_pool;
    size_t entry_pool_size;
};

bool split_table(const unsigned char* table, size_t size, table_parts& parts) {
    if (size < header_size)
        return false;
    parts.start = read_32(table + 8);
    parts.folder_count = read_16(table + 12);
    parts.name_count = read_16(table + 14);
    parts.entry_count = read_16(table + 16);
    parts.folder_text_size = read_16(table + 18);
    parts.name_text_size = read_16(table + 20);
    parts.entry_pool_size = read_16(table + 22);
    const size_t needed = header_size + parts.folder_count * folder_record +
                          parts.name_count * name_record + parts.entry_count * entry_record +
                          parts.folder_text_size + parts.name_text_size + parts.entry_pool_size;
    if (needed > size)
        return false;
    parts.folders = table + header_size;
    parts.names = parts.folders + parts.folder_count * folder_record;
    parts.entries = parts.names + parts.name_count * name_record;
    parts.folder_text =
        reinterpret_cast<const char*>(parts.entries + parts.entry_count * entry_record);
    parts.name_text = parts.folder_text + parts.folder_text_size;
    parts.entry_pool =
        reinterpret_cast<const unsigned char*>(parts.name_text) + parts.name_text_size;
    return true;
}

// A record names where its text (or its run of records) ends; it starts
// where the one before ends.
struct extent {
    size_t start, end;
};

// The extent of record `index`, or false when it runs backwards or past
// `limit`.
bool extent_of(const unsigned char* records, size_t stride, unsigned index, size_t limit,
               extent& out) {
    out.start = index == 0 ? 0 : read_16(records + (index - 1) * stride);
    out.end = read_16(records + size_t{index} * stride);
    return out.start <= out.end && out.end <= limit;
}

// A part of a name, without a terminator.
struct name_part {
    const char* text;
    size_t size;
};

// The table's order: bytes compared as unsigned, a prefix first.
int compare(name_part key, const char* text, size_t size) {
    const int order = memcmp(key.text, text, key.size < size ? key.size : size);
    if (order != 0)
        return order;
    return key.size < size ? -1 : key.size > size ? 1 : 0;
}

constexpr int not_found = -1;
constexpr int damaged = -2;

// The record among `low` to `high` - 1 whose text in `pool` is `key`.
int search(const unsigned char* records, size_t stride, unsigned low, unsigned high,
           const char* pool, size_t pool_size, name_part key) {
    while (low < high) {
        const unsigned middle = low + (high - low) / 2;
        extent text{};
        if (!extent_of(records, stride, middle, pool_size, text))
            return damaged;
        const int order = compare(key, pool + text.start, text.end - text.start);
        if (order == 0)
            return static_cast<int>(middle);
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return not_found;
}

// "America/New_York": "America/" and "New_York"; "UTC": "" and "UTC".
void split_name(const char* name, name_part& folder, name_part& rest) {
    size_t end = 0;
    size_t rest_start = 0;
    for (; name[end] != '\0'; ++end)
        if (name[end] == '/')
            rest_start = end + 1;
    folder = {name, rest_start};
    rest = {name + rest_start, end - rest_start};
}

// The record of `name`, not_found, or damaged.
int find_name(const table_parts& parts, const char* name) {
    name_part folder{};
    name_part rest{};
    split_name(name, folder, rest);
    const int found = search(parts.folders, folder_record, 0, parts.folder_count, parts.folder_text,
                             parts.folder_text_size, folder);
    if (found < 0)
        return found;
    extent names{};
    if (!extent_of(parts.folders + 2, folder_record, static_cast<unsigned>(found), parts.name_count,
                   names))
        return damaged;
    return search(parts.names, name_record, static_cast<unsigned>(names.start),
                  static_cast<unsigned>(names.end), parts.name_text, parts.name_text_size, rest);
}

// The instants count from the table's start, in 32 bits; the footer fills
// the rest of the entry.
zone_fault read_entry(const table_parts& parts, unsigned number, zone_data& zone) {
    if (number >= parts.entry_count)
        return zone_fault::bad_entry_number;
    extent bytes{};
    if (!extent_of(parts.entries, entry_record, number, parts.entry_pool_size, bytes) ||
        bytes.end - bytes.start < entry_head)
        return zone_fault::bad_entry;
    const unsigned char* entry = parts.entry_pool + bytes.start;
    const size_t type_count = entry[0];
    const size_t time_count = entry[1];
    const size_t body = time_count * change_size + type_count * type_size;
    const size_t size = bytes.end - bytes.start - entry_head;
    if (size < body)
        return zone_fault::bad_entry;
    zone = zone_data{};
    zone.width = 4;
    zone.base = parts.start;
    zone.time_count = static_cast<uint32_t>(time_count);
    zone.type_count = static_cast<uint32_t>(type_count);
    zone.times = entry + entry_head;
    zone.indices = zone.times + time_count * 4;
    zone.types = zone.indices + time_count;
    // Types carry no names: one designation character stands for all.
    const zone_fault fault = check_zone(zone, 1);
    if (fault != zone_fault::none)
        return fault;
    const auto* footer = reinterpret_cast<const char*>(zone.types + type_count * type_size);
    zone.has_rule = size > body;
    if (zone.has_rule && parse_posix_rule(footer, size - body, zone.rule) != rule_fault::none)
        return zone_fault::bad_footer;
    return zone_fault::none;
}

} // namespace

zone_fault find_table_zone(const unsigned char* table, size_t size, const char* name,
                           zone_data& zone) {
    table_parts parts{};
    if (!split_table(table, size, parts))
        return zone_fault::truncated;
    const int found = find_name(parts, name);
    if (found == damaged)
        return zone_fault::bad_name;
    if (found == not_found)
        return zone_fault::not_in_table;
    const unsigned number = parts.names[size_t(found) * name_record + 2];
    return read_entry(parts, number, zone);
}

table_version zone_table_version(const unsigned char* table, size_t size) {
    table_version version{};
    if (size >= header_size)
        memcpy(version.text, table, version_size);
    return version;
}

} // namespace quorvel::tz
