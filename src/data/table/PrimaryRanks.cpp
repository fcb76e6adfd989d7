#include "data/table/PrimaryRanks.h"

#include <algorithm>

namespace wms::sorting {

bool simpleCharacter(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return true;
    if (c == 0xDF || c == 0xC6 || c == 0xE6 || c == 0x152 || c == 0x153 || c == 0x132 || c == 0x133 || c == 0x149
        || c == 0x17F)
        return false;
    return (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || (c >= 0x218 && c <= 0x21B);
}

bool hasLetterContractions(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Croatian:
    case QLocale::Serbian:
    case QLocale::Bosnian:
    case QLocale::Danish:
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk:
    case QLocale::Welsh:
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Slovenian:
    case QLocale::Spanish:
    case QLocale::Albanian:
    case QLocale::Maltese:
    case QLocale::Vietnamese:
        return true;
    default:
        return false;
    }
}

bool PrimaryRanks::build(const std::vector<uint32_t> &rows, const Column &column, const QCollator &collator)
{
    std::array<bool, simpleLimit> present{};
    for (const uint32_t r : rows) {
        const std::string_view t = column.textAt(r);
        for (size_t i = 0; i < t.size();) {
            const auto b = static_cast<unsigned char>(t[i]);
            if (b < 0x80) { // most characters: no decoding
                present[b] = true;
                ++i;
                continue;
            }
            const char32_t c = utf8::next(t, i);
            if (c >= simpleLimit || !simpleCharacter(c))
                return false;
            present[c] = true;
        }
    }
    // The digits rank as one: a number, which takes a band of ranks in the
    // keys (the simple characters of a language have fewer than 80 ranks).
    for (char32_t d = '0'; d <= '9'; ++d) {
        digits_ = digits_ || present[d];
        present[d] = false;
    }
    present['0'] = digits_;
    std::vector<char32_t> seen;
    for (char32_t c = 0; c < simpleLimit; ++c)
        if (present[c]) {
            if (!simpleCharacter(c))
                return false;
            seen.push_back(c);
        }
    // x before y at the first level when "xb" sorts before "ya".
    const auto text = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    const auto primaryLess = [&](char32_t x, char32_t y) {
        return collator.compare(text(x) + QLatin1Char('b'), text(y) + QLatin1Char('a')) < 0;
    };
    // A character the collator passes over at the first level has no rank
    // (Windows passes over the apostrophe and the hyphen): such texts go to
    // the keys. Only one passed over, or equal to both "a" and "c" at the first
    // level, keeps "xb" after "a" and "xa" before "b", and so with "c" and "d".
    const auto passedOver = [&](char32_t c) {
        const auto after = [&](QLatin1Char x, QLatin1Char next) {
            return collator.compare(text(c) + next, QString(x)) > 0 && collator.compare(text(c) + x, QString(next)) < 0;
        };
        return after(QLatin1Char('a'), QLatin1Char('b')) && after(QLatin1Char('c'), QLatin1Char('d'));
    };
    if (std::any_of(seen.begin(), seen.end(), passedOver))
        return false;
    // Every other character before all digits or after them all.
    if (digits_)
        for (const char32_t c : seen)
            if (c != '0' && !primaryLess(c, '0') && !primaryLess('9', c))
                return false;
    std::sort(seen.begin(), seen.end(), primaryLess);
    size_t distinct = 0;
    for (size_t i = 0; i < seen.size(); ++i)
        distinct += i == 0 || primaryLess(seen[i - 1], seen[i]);
    if (distinct + (digits_ ? numberRanks - 1 : 0) > 254)
        return false;
    uint8_t rank = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (i == 0 || primaryLess(seen[i - 1], seen[i]))
            ++rank;
        rank_[seen[i]] = rank;
        if (digits_ && seen[i] == '0')
            rank = uint8_t(rank + numberRanks - 1);
    }
    return true;
}

} // namespace wms::sorting
