#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

// The runs of ASCII digits in a UTF-8 text, which the sort compares as numbers.
namespace wms::sorting {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// How many bytes from pos on are ASCII digits, looked at eight at a time
// while the text has eight more.
inline size_t digitsFrom(std::string_view t, size_t pos)
{
    size_t n = 0;
    for (; pos + n + 8 <= t.size(); n += 8) {
        uint64_t w;
        std::memcpy(&w, t.data() + pos + n, 8);
        const uint64_t x = w ^ 0x3030303030303030u; // a digit becomes 0..9
        // The top bit of each byte that is not: 10 or more, or past 0x7F.
        const uint64_t other = (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | x) & 0x8080808080808080u;
        if (other != 0)
            return n + size_t(std::endian::native == std::endian::little ? std::countr_zero(other)
                                                                           : std::countl_zero(other)) / 8;
    }
    while (pos + n < t.size() && isDigit(t[pos + n]))
        ++n;
    return n;
}

// A run of digits: its value's digits are [start, end), its leading zeros before start.
struct Number {
    size_t zeros, start, end;
    size_t length() const { return end - start; }
};

// The run of digits that starts at pos.
inline Number numberAt(std::string_view t, size_t pos)
{
    const size_t end = pos + digitsFrom(t, pos);
    size_t start = pos;
    while (start < end && t[start] == '0')
        ++start;
    return {start - pos, start, end};
}

} // namespace wms::sorting
