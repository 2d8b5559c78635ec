#include "zone_table.hpp"

#include "big_endian.hpp"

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

// A run of records, each `stride` bytes, whose first two bytes say where
// the record's part of a pool ends: the part starts where the record
// before ends, the first at 0. `limit` is the pool's size.
struct record_run {
    const unsigned char* records;
    size_t stride;
    size_t limit;
};

struct extent {
    size_t start, end;
};

// The part of record `index`, or false when it ends before it starts or
// past the pool.
bool extent_of(const record_run& run, size_t index, extent& out) {
    out.start = index == 0 ? 0 : big_endian_16(run.records + (index - 1) * run.stride);
    out.end = big_endian_16(run.records + index * run.stride);
    return out.start <= out.end && out.end <= run.limit;
}

// The table's parts, each checked to lie inside its bytes. A folder's
// record says where its name ends in the folder text and where its names
// end among the name records.
struct table_parts {
    uint32_t start;
    size_t folder_count, entry_count;
    record_run folders, folder_names, names, entries;
    const char* folder_text;
    const char* name_text;
    const unsigned char* entry_pool;
};

bool split_table(const unsigned char* table, size_t size, table_parts& parts) {
    if (size < header_size)
        return false;
    parts.start = big_endian_32(table + 8);
    parts.folder_count = big_endian_16(table + 12);
    const size_t name_count = big_endian_16(table + 14);
    parts.entry_count = big_endian_16(table + 16);
    const size_t folder_text_size = big_endian_16(table + 18);
    const size_t name_text_size = big_endian_16(table + 20);
    const size_t entry_pool_size = big_endian_16(table + 22);
    const size_t needed = header_size + parts.folder_count * folder_record +
                          name_count * name_record + parts.entry_count * entry_record +
                          folder_text_size + name_text_size + entry_pool_size;
    if (needed > size)
        return false;
    const unsigned char* folders = table + header_size;
    const unsigned char* names = folders + parts.folder_count * folder_record;
    const unsigned char* entries = names + name_count * name_record;
    parts.folders = {folders, folder_record, folder_text_size};
    parts.folder_names = {folders + 2, folder_record, name_count};
    parts.names = {names, name_record, name_text_size};
    parts.entries = {entries, entry_record, entry_pool_size};
    parts.folder_text = reinterpret_cast<const char*>(entries + parts.entry_count * entry_record);
    parts.name_text = parts.folder_text + folder_text_size;
    parts.entry_pool = reinterpret_cast<const unsigned char*>(parts.name_text) + name_text_size;
    return true;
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

// The record of `run`, among those of `among`, whose part of `pool` is
// `key`; not_found, or damaged.
int search(const record_run& run, const char* pool, extent among, name_part key) {
    size_t low = among.start;
    size_t high = among.end;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        extent text{};
        if (!extent_of(run, middle, text))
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
struct folder_and_rest {
    name_part folder, rest;
};

folder_and_rest split_name(const char* name) {
    size_t end = 0;
    size_t rest_start = 0;
    for (; name[end] != '\0'; ++end)
        if (name[end] == '/')
            rest_start = end + 1;
    return {{name, rest_start}, {name + rest_start, end - rest_start}};
}

// The record of `name`, not_found, or damaged.
int find_name(const table_parts& parts, const char* name) {
    const folder_and_rest split = split_name(name);
    const int folder =
        search(parts.folders, parts.folder_text, {0, parts.folder_count}, split.folder);
    if (folder < 0)
        return folder;
    extent names{};
    if (!extent_of(parts.folder_names, static_cast<size_t>(folder), names))
        return damaged;
    return search(parts.names, parts.name_text, names, split.rest);
}

// The instants count from the table's start, in 32 bits; the footer fills
// the rest of the entry.
zone_fault read_entry(const table_parts& parts, size_t number, zone_data& zone) {
    if (number >= parts.entry_count)
        return zone_fault::bad_entry_number;
    extent bytes{};
    if (!extent_of(parts.entries, number, bytes) || bytes.end - bytes.start < entry_head)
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
    zone.indices = zone.times + time_count * zone.width;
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
    const size_t number = parts.names.records[static_cast<size_t>(found) * name_record + 2];
    return read_entry(parts, number, zone);
}

table_version zone_table_version(const unsigned char* table, size_t size) {
    table_version version{};
    if (size >= header_size)
        memcpy(version.text, table, version_size);
    return version;
}

} // namespace quorvel::tz
