#pragma once

#include "data/table/Column.h"
#include "data/table/Utf8.h"

#include <QCollator>
#include <QLocale>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wms::sorting {

// Characters that are one collation element each in the locales the fast
// path serves: printable ASCII and the Latin letters of Latin-1 and Extended-A,
// with Romanian's comma-below letters, but not those that expand (ß, æ, œ, ĳ).
constexpr char32_t simpleLimit = 0x21C;
bool simpleCharacter(char32_t c);

// Languages whose collation joins ASCII letters into one element ("ch", "dz",
// "aa", "ll" and the like): their texts always go through the collator.
bool hasLetterContractions(const QLocale &locale);

// Texts of simple characters: each character becomes the rank of its primary
// weight, learnt from the collator itself, so that comparing the rank strings
// byte by byte gives the collator's first-level order (each number, when the
// texts hold digits, as NaturalKeys writes it); texts equal at that level go
// to the collator for accents and case.
class PrimaryRanks {
public:
    // The ranks of the characters the rows' texts hold; false when a text
    // holds a character that is not simple, or the ranks do not fit a byte.
    bool build(const std::vector<uint32_t> &rows, const Column &column, const QCollator &collator);

    // Whether any text holds a digit: then numbers are read as numbers.
    bool digits() const { return digits_; }

    // The rank of the character at pos; pos moves past it.
    uint8_t next(std::string_view text, size_t &pos) const
    {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            ++pos;
            return rank_[b];
        }
        return rank_[utf8::next(text, pos)];
    }

    // A number's rank in its band: head 0 for zero, then by length and first digit.
    uint8_t numberRank(size_t head) const { return uint8_t(rank_['0'] + head); }

    // The ranks of the next eight characters from pos on, big-endian,
    // zero-padded (a shorter text sorts first); pos moves past them.
    uint64_t pack(std::string_view text, size_t &pos) const
    {
        uint64_t key = 0;
        for (int n = 0; n < 8; ++n)
            key = (key << 8) | (pos < text.size() ? next(text, pos) : 0);
        return key;
    }

    // The two texts compared rank by rank.
    int compare(std::string_view a, std::string_view b) const
    {
        size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const uint8_t x = next(a, i), y = next(b, j);
            if (x != y)
                return x < y ? -1 : 1;
        }
        return i < a.size() ? 1 : j < b.size() ? -1 : 0;
    }

    // A number's ranks: one for zero, nine for each length up to eight digits
    // (by the first digit), one for longer.
    static constexpr size_t numberRanks = 1 + 8 * 9 + 1;

private:
    std::array<uint8_t, simpleLimit> rank_{};
    bool digits_ = false;
};

} // namespace wms::sorting
