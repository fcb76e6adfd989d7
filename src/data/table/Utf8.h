#pragma once

#include <cstddef>
#include <string_view>

// Walking the UTF-8 texts of a table's columns, byte by byte and without
// allocating. Inline: the filter and the sort call these once per character
// of every row.
namespace wms::utf8 {

// A byte inside a character, not the first of one.
inline bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

inline bool isAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The code point that starts at s[i]; i moves past it. A character cut short
// by the end of the text gives what it has.
inline char32_t next(std::string_view s, size_t &i)
{
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t c = b & (0x3F >> extra);
    for (; extra > 0 && i < s.size(); --extra)
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

// The length in UTF-16 units (how Excel counts a cell's characters).
inline size_t utf16Length(std::string_view s)
{
    size_t units = 0;
    for (char c : s) {
        units += !isContinuation(c);                     // a code point starts
        units += static_cast<unsigned char>(c) >= 0xF0; // beyond the BMP: a surrogate pair
    }
    return units;
}

} // namespace wms::utf8
