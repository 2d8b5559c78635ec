#include "utf16.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

std::string convert(const std::wstring& text) {
    std::vector<char> out(3 * text.size() + 1, 'x');
    size_t length = 99;
    EXPECT_TRUE(utf16_to_utf8(text.c_str(), out.data(), out.size(), length)) << text.size();
    EXPECT_EQ(out[length], '\0');
    return std::string(out.data(), length);
}

struct conversion {
    std::wstring utf16;
    std::string utf8;
};

TEST(utf16_to_utf8, encodes_each_length_of_sequence) {
    // Wide literals are split after a hex escape so that no following digit
    // joins it.
    const std::vector<conversion> table = {
        {L"", ""},
        {L"08:00", "08:00"},
        {L"\x7F", "\x7F"},
        {L"\x80", "\xC2\x80"},
        {L"\xE9", "\xC3\xA9"},
        {L"\x7FF", "\xDF\xBF"},
        {L"\x800", "\xE0\xA0\x80"},
        {L"\xFFFF", "\xEF\xBF\xBF"},
        // Lookalikes: fullwidth digits and colon, ratio sign, ideographic
        // space, fullwidth plus, minus sign. None may come out as ASCII.
        {L"\xFF10\xFF18\xFF1A\xFF10\xFF10",
         "\xEF\xBC\x90\xEF\xBC\x98\xEF\xBC\x9A\xEF\xBC\x90\xEF\xBC\x90"},
        {L"08\x2236"
         L"00",
         "08\xE2\x88\xB6"
         "00"},
        {L"\x3000"
         L"8:00",
         "\xE3\x80\x80"
         "8:00"},
        {L"\xFF0B\x2212", "\xEF\xBC\x8B\xE2\x88\x92"},
        {L"\xFF24\xFF2F\xFF37:6", "\xEF\xBC\xA4\xEF\xBC\xAF\xEF\xBC\xB7:6"},
        // Surrogate pairs: the first, a common and the last code point above
        // the basic plane.
        {L"\xD800\xDC00", "\xF0\x90\x80\x80"},
        {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {L"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& row : table)
        EXPECT_EQ(convert(row.utf16), row.utf8) << row.utf8;
}

TEST(utf16_to_utf8, unpaired_surrogates_become_the_replacement_character) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<conversion> table = {
        {L"\xD800", replacement},        // high, at the end
        {L"8\xD800", "8" + replacement}, // high, after ASCII
        {L"\xD800"
         L"8:00",
         replacement + "8:00"},   // high, then ASCII, which stays itself
        {L"\xDC00", replacement}, // low alone
        {L"\xDFFF"
         L":",
         replacement + ":"},
        {L"\xDC00\xD800", replacement + replacement},              // a pair reversed
        {L"\xD800\xD83D\xDE00", replacement + "\xF0\x9F\x98\x80"}, // high, then a pair
        {L"\xD83D\xD83D", replacement + replacement},              // two highs
    };
    for (const auto& row : table)
        EXPECT_EQ(convert(row.utf16), row.utf8) << row.utf8;
}

TEST(utf16_to_utf8, surrogate_ranges_end_where_unicode_ends_them) {
    // Either side of each end of the high (D800-DBFF) and low (DC00-DFFF)
    // ranges, alone and in the place of either half of a pair.
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<conversion> table = {
        {L"\xD7FF", "\xED\x9F\xBF"},
        {L"\xD7FF\xDC00", "\xED\x9F\xBF" + replacement}, // not a high surrogate
        {L"\xD800", replacement},
        {L"\xDBFF", replacement},
        {L"\xDBFF\xDC00", "\xF4\x8F\xB0\x80"},
        {L"\xD800\xDFFF", "\xF0\x90\x8F\xBF"},
        {L"\xDBFF\xDBFF", replacement + replacement},
        {L"\xDC00", replacement},
        {L"\xDFFF", replacement},
        {L"\xDFFF\xDC00", replacement + replacement},
        {L"\xE000", "\xEE\x80\x80"},
        {L"\xD800\xE000", replacement + "\xEE\x80\x80"}, // not a low surrogate
        {L"\xDBFF\xD7FF", replacement + "\xED\x9F\xBF"},
        {L"\xFFFF", "\xEF\xBF\xBF"},
        // The first and the last code point a pair can make.
        {L"\xD800\xDC00", "\xF0\x90\x80\x80"},
        {L"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& row : table)
        EXPECT_EQ(convert(row.utf16), row.utf8) << row.utf8;
}

TEST(utf16_to_utf8, no_unit_above_ascii_gives_an_ascii_byte) {
    // Whatever a single unit or an unpaired surrogate becomes, the core must
    // not see an ASCII character it could accept.
    for (wchar_t unit = 0x80; unit <= 0xFFFF; ++unit) {
        const std::string bytes = convert(std::wstring(1, unit));
        const size_t wanted = unit < 0x800 ? 2 : 3;
        ASSERT_EQ(bytes.size(), wanted) << static_cast<unsigned long>(unit);
        for (const char byte : bytes)
            ASSERT_GE(static_cast<unsigned char>(byte), 0x80) << static_cast<unsigned long>(unit);
    }
}

TEST(utf16_to_utf8, values_beyond_sixteen_bits_are_replaced) {
    // Only where wchar_t is wider than a UTF-16 unit (POSIX).
    if (sizeof(wchar_t) == 2)
        GTEST_SKIP() << "wchar_t holds 16 bits here";
    // The first value past a unit, the last code point, one a signed
    // wchar_t holds as negative, and one whose low sixteen bits are ASCII.
    for (const unsigned long value : {0x10000UL, 0x10FFFFUL, 0xFFFFFFFFUL, 0x10000UL + '8'}) {
        const std::wstring text(1, static_cast<wchar_t>(value));
        EXPECT_EQ(convert(text), "\xEF\xBF\xBD") << value;
    }
}

TEST(utf16_to_utf8, three_bytes_a_unit_always_fit) {
    // The worst case of each kind of unit fills the buffer to the last byte.
    for (const std::wstring& text : {std::wstring(1000, L'\xFFFF'), std::wstring(1000, L'\xD800'),
                                     std::wstring(1000, L'\xDC00')}) {
        std::vector<char> out(3 * text.size() + 1);
        size_t length = 0;
        ASSERT_TRUE(utf16_to_utf8(text.c_str(), out.data(), out.size(), length));
        EXPECT_EQ(length, 3 * text.size());
    }
}

TEST(utf16_to_utf8, refuses_what_does_not_fit_instead_of_cutting_it_short) {
    struct room {
        std::wstring utf16;
        size_t capacity;
        bool fits;
    };
    const std::vector<room> table = {
        {L"08:00", 6, true},         {L"08:00", 5, false}, // no room for the NUL
        {L"08:00", 1, false},        {L"", 1, true},         {L"", 0, false},
        {L"\xFF10", 4, true},        {L"\xFF10", 3, false},  {L"\xD83D\xDE00", 5, true},
        {L"\xD83D\xDE00", 4, false}, {L"8\xFF10", 4, false}, // the first character would fit alone
    };
    for (const auto& row : table) {
        std::vector<char> out(row.capacity + 1, 'x');
        size_t length = 99;
        EXPECT_EQ(utf16_to_utf8(row.utf16.c_str(), out.data(), row.capacity, length), row.fits)
            << row.capacity;
        if (!row.fits) {
            EXPECT_EQ(length, 0U);
            // Nothing written past the capacity, and no partial argument.
            EXPECT_EQ(out[row.capacity], 'x');
            if (row.capacity > 0) {
                EXPECT_EQ(out[0], '\0');
            }
        }
    }
}

std::wstring to_utf16(const std::string& text) {
    std::vector<wchar_t> out(text.size() + 1, L'x');
    size_t length = 99;
    EXPECT_TRUE(utf8_to_utf16(text.c_str(), out.data(), out.size(), length)) << text;
    EXPECT_EQ(out[length], L'\0');
    return std::wstring(out.data(), length);
}

TEST(utf8_to_utf16, decodes_each_length_of_sequence) {
    // The first and last code point of each length, and the surrogate
    // pairs of those above the basic plane.
    const std::vector<conversion> table = {
        {L"", ""},
        {L"Europe/Berlin", "Europe/Berlin"},
        {L"\x7F", "\x7F"},
        {L"\x80", "\xC2\x80"},
        {L"\x7FF", "\xDF\xBF"},
        {L"\x800", "\xE0\xA0\x80"},
        {L"\xD7FF", "\xED\x9F\xBF"},
        {L"\xE000", "\xEE\x80\x80"},
        {L"\xFFFF", "\xEF\xBF\xBF"},
        {L"\xD800\xDC00", "\xF0\x90\x80\x80"},
        {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {L"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
        // A folder of any name joined to a zone name, as a path is made.
        {L"C:\\Zon\xE9s \x6642\xD83D\xDE00/Europe/Berlin",
         "C:\\Zon\xC3\xA9s \xE6\x99\x82\xF0\x9F\x98\x80/Europe/Berlin"},
    };
    for (const auto& row : table)
        EXPECT_EQ(to_utf16(row.utf8), row.utf16) << row.utf8;
}

TEST(utf8_to_utf16, gives_back_every_unit_utf16_to_utf8_was_given) {
    // Every unit that is no surrogate, and a pair for each high surrogate
    // with the low surrogates at either end.
    std::vector<std::wstring> texts;
    for (wchar_t unit = 1; unit <= 0xFFFF; ++unit) {
        if (unit < 0xD800 || unit > 0xDFFF)
            texts.emplace_back(1, unit);
    }
    for (wchar_t high = 0xD800; high <= 0xDBFF; ++high) {
        for (const wchar_t low : {0xDC00, 0xDFFF})
            texts.push_back({high, low});
    }
    for (const std::wstring& text : texts)
        ASSERT_EQ(to_utf16(convert(text)), text) << static_cast<unsigned long>(text[0]);
}

TEST(utf8_to_utf16, refuses_text_that_is_not_utf8) {
    const std::vector<std::string> table = {
        // Continuation bytes with no lead, and bytes no sequence starts with.
        "\x80",
        "\xBF",
        "8\x80:00",
        "\xF8\x88\x80\x80\x80",
        "\xFF",
        // Sequences cut short by the end, or by a byte that continues none.
        "\xC3",
        std::string("\xC3") + "A",
        "\xE6\x99",
        "\xF0\x9F\x98",
        std::string("\xF0\x9F\x98") + "8",
        "\xE6\xC3\xA9",
        // Overlong forms: ASCII ('/', NUL) and the last code point of each
        // shorter length, in one byte more than they need.
        "\xC0\xAF",
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x80\xAF",
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\xAF",
        "\xF0\x8F\xBF\xBF",
        // Surrogates, which UTF-8 never holds, alone and as a pair.
        "\xED\xA0\x80",
        "\xED\xAF\xBF",
        "\xED\xB0\x80",
        "\xED\xBF\xBF",
        "\xED\xA0\xBD\xED\xB8\x80",
        // Past U+10FFFF.
        "\xF4\x90\x80\x80",
        "\xF7\xBF\xBF\xBF",
        // A good start does not save a bad end.
        "Europe/Berlin\xFF",
    };
    for (const std::string& text : table) {
        std::vector<wchar_t> out(text.size() + 2, L'x');
        size_t length = 99;
        EXPECT_FALSE(utf8_to_utf16(text.c_str(), out.data(), out.size(), length)) << text;
        EXPECT_EQ(length, 0U) << text;
        EXPECT_EQ(out[0], L'\0') << text;
    }
}

TEST(utf8_to_utf16, refuses_what_does_not_fit_instead_of_cutting_it_short) {
    struct room {
        std::string utf8;
        size_t capacity;
        bool fits;
    };
    const std::vector<room> table = {
        {"Tokyo", 6, true},
        {"Tokyo", 5, false}, // no room for the NUL
        {"", 1, true},
        {"", 0, false},
        {"\xE6\x99\x82", 2, true},
        {"\xE6\x99\x82", 1, false},
        {"\xF0\x9F\x98\x80", 3, true},
        {"\xF0\x9F\x98\x80", 2, false}, // half a pair would fit
        {"8\xF0\x9F\x98\x80", 3, false},
    };
    for (const auto& row : table) {
        std::vector<wchar_t> out(row.capacity + 1, L'x');
        size_t length = 99;
        EXPECT_EQ(utf8_to_utf16(row.utf8.c_str(), out.data(), row.capacity, length), row.fits)
            << row.utf8 << " in " << row.capacity;
        if (!row.fits) {
            EXPECT_EQ(length, 0U);
            EXPECT_EQ(out[row.capacity], L'x');
            if (row.capacity > 0) {
                EXPECT_EQ(out[0], L'\0');
            }
        }
    }
}

} // namespace
} // namespace quorvel
