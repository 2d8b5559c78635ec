#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds zone files (RFC 8536) byte by byte for tests: a 32-bit block, and
// for version 2 and later a 64-bit block and a footer.
namespace quorvel::testing {

struct tzif_type {
    std::int32_t offset;
    bool is_dst;
    unsigned char name_index;
};

struct tzif_leap {
    std::int64_t occurs;
    std::int32_t correction;
};

struct tzif {
    char version = '2'; // '\0' for a version 1 file
    std::vector<std::int64_t> times;
    std::vector<unsigned char> indices;
    std::vector<tzif_type> types{{0, false, 0}};
    std::string names = std::string("UTC\0", 4);
    std::vector<tzif_leap> leaps;
    std::string footer; // without its newlines
    bool has_footer = true;
    // Standard and UT flags: one per type unless given.
    std::size_t standard_flags = SIZE_MAX;
    std::size_t ut_flags = SIZE_MAX;
    // Written into the 32-bit block in place of the types above, to show
    // which block a reader used.
    std::vector<tzif_type> v1_types;

    std::string bytes() const {
        std::string out;
        header(out, version);
        block(out, 4, v1_types.empty() ? types : v1_types);
        if (version == '\0')
            return out;
        header(out, version);
        block(out, 8, types);
        if (has_footer)
            out += "\n" + footer + "\n";
        return out;
    }

  private:
    std::size_t flags(std::size_t given) const { return given == SIZE_MAX ? types.size() : given; }

    static void big(std::string& out, std::uint64_t value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            out += static_cast<char>(value >> shift & 0xff);
    }

    void header(std::string& out, char version_byte) const {
        out += "TZif";
        out += version_byte;
        out += std::string(15, '\0');
        for (const std::size_t count : {flags(ut_flags), flags(standard_flags), leaps.size(),
                                        times.size(), types.size(), names.size()})
            big(out, count, 4);
    }

    void block(std::string& out, int width, const std::vector<tzif_type>& kinds) const {
        for (const std::int64_t t : times)
            big(out, static_cast<std::uint64_t>(t), width);
        for (const unsigned char index : indices)
            out += static_cast<char>(index);
        for (const tzif_type& type : kinds) {
            big(out, static_cast<std::uint32_t>(type.offset), 4);
            out += static_cast<char>(type.is_dst ? 1 : 0);
            out += static_cast<char>(type.name_index);
        }
        out += names;
        for (const tzif_leap& leap : leaps) {
            big(out, static_cast<std::uint64_t>(leap.occurs), width);
            big(out, static_cast<std::uint32_t>(leap.correction), 4);
        }
        out += std::string(flags(standard_flags) + flags(ut_flags), '\0');
    }
};

} // namespace quorvel::testing
