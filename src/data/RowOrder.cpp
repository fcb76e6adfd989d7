#include "data/RowOrder.h"

#include <QCollator>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

namespace wms {

namespace {

// Characters that are one collation element each in the locales the fast
// path serves: printable ASCII and the Latin letters of Latin-1 and Extended-A,
// with Romanian's comma-below letters, but not those that expand (ß, æ, œ, ĳ).
bool simpleCharacter(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return true;
    if (c == 0xDF || c == 0xC6 || c == 0xE6 || c == 0x152 || c == 0x153 || c == 0x132 || c == 0x133 || c == 0x149
        || c == 0x17F)
        return false;
    return (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || (c >= 0x218 && c <= 0x21B);
}

// Languages whose collation joins ASCII letters into one element ("ch", "dz",
// "aa", "ll" and the like): their texts always go through the collator.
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

// The next code point of UTF-8 text; advances i.
char32_t nextCodePoint(std::string_view s, size_t &i)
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

QString qstring(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Texts through the collator: one sort key per row.
std::vector<QCollatorSortKey> collatorKeys(const std::vector<uint32_t> &rows, const Column &column,
                                           const QCollator &collator)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const uint32_t r : rows)
        keys.push_back(collator.sortKey(column.isNull(r) ? QString() : qstring(column.textAt(r))));
    return keys;
}

// Texts of simple characters: each character becomes the rank of its primary
// weight, learnt from the collator itself, so that comparing the rank strings
// byte by byte gives the collator's first-level order; texts equal at that
// level go to the collator for accents and case.
class PrimaryRanks {
public:
    bool build(const std::vector<uint32_t> &rows, const Column &column, const QCollator &collator)
    {
        std::vector<char32_t> seen;
        std::array<bool, 128> ascii{};
        for (const uint32_t r : rows) {
            if (column.isNull(r))
                continue;
            const std::string_view t = column.textAt(r);
            for (size_t i = 0; i < t.size();) {
                const char32_t c = nextCodePoint(t, i);
                if (c < 128) {
                    if (!ascii[c]) {
                        ascii[c] = true;
                        seen.push_back(c);
                    }
                } else if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                    seen.push_back(c);
                }
            }
        }
        for (const char32_t c : seen)
            if (!simpleCharacter(c))
                return false;
        // x before y at the first level when "xb" sorts before "ya".
        const auto text = [](char32_t c) { return QString::fromUcs4(&c, 1); };
        const auto primaryLess = [&](char32_t x, char32_t y) {
            return collator.compare(text(x) + QLatin1Char('b'), text(y) + QLatin1Char('a')) < 0;
        };
        std::sort(seen.begin(), seen.end(), primaryLess);
        if (seen.size() > 254)
            return false;
        uint8_t rank = 0;
        for (size_t i = 0; i < seen.size(); ++i) {
            if (i == 0 || primaryLess(seen[i - 1], seen[i]))
                ++rank;
            rank_[seen[i]] = rank;
        }
        return true;
    }

    // The rank string of every row, in one arena.
    void encode(const std::vector<uint32_t> &rows, const Column &column)
    {
        std::array<uint8_t, 128> ascii{};
        for (const auto &[c, r] : rank_)
            if (c < 128)
                ascii[c] = r;
        offsets_.reserve(rows.size() + 1);
        for (const uint32_t r : rows) {
            offsets_.push_back(arena_.size());
            if (column.isNull(r))
                continue;
            const std::string_view t = column.textAt(r);
            for (size_t i = 0; i < t.size();) {
                const auto b = static_cast<unsigned char>(t[i]);
                if (b < 0x80) {
                    arena_.push_back(char(ascii[b]));
                    ++i;
                } else {
                    arena_.push_back(char(rank_.at(nextCodePoint(t, i))));
                }
            }
        }
        offsets_.push_back(arena_.size());
    }

    std::string_view key(size_t index) const
    {
        return {arena_.data() + offsets_[index], offsets_[index + 1] - offsets_[index]};
    }

private:
    std::unordered_map<char32_t, uint8_t> rank_;
    std::string arena_;
    std::vector<size_t> offsets_;
};

template <typename Less> void stableSort(std::vector<uint32_t> &rows, Qt::SortOrder order, Less less)
{
    // Positions into rows, so that the comparisons can look at per-position keys.
    std::vector<uint32_t> at(rows.size());
    for (uint32_t i = 0; i < at.size(); ++i)
        at[i] = i;
    if (order == Qt::AscendingOrder)
        std::stable_sort(at.begin(), at.end(), less);
    else
        std::stable_sort(at.begin(), at.end(), [&](uint32_t a, uint32_t b) { return less(b, a); });
    std::vector<uint32_t> sorted(rows.size());
    for (size_t i = 0; i < at.size(); ++i)
        sorted[i] = rows[at[i]];
    rows = std::move(sorted);
}

} // namespace

void sortRows(std::vector<uint32_t> &rows, const Column &column, Qt::SortOrder order, const QLocale &locale)
{
    // No value sorts before every value.
    const auto nullsFirst = [&](uint32_t a, uint32_t b, auto valueLess) {
        const bool na = column.isNull(rows[a]), nb = column.isNull(rows[b]);
        if (na || nb)
            return na && !nb;
        return valueLess(rows[a], rows[b]);
    };
    switch (column.kind()) {
    case FieldKind::Integer:
    case FieldKind::Date:
        return stableSort(rows, order, [&](uint32_t a, uint32_t b) {
            return nullsFirst(a, b, [&](uint32_t x, uint32_t y) { return column.int32At(x) < column.int32At(y); });
        });
    case FieldKind::BigInt:
    case FieldKind::DateTime:
        return stableSort(rows, order, [&](uint32_t a, uint32_t b) {
            return nullsFirst(a, b, [&](uint32_t x, uint32_t y) { return column.int64At(x) < column.int64At(y); });
        });
    case FieldKind::Float:
        return stableSort(rows, order, [&](uint32_t a, uint32_t b) {
            return nullsFirst(a, b, [&](uint32_t x, uint32_t y) { return column.floatAt(x) < column.floatAt(y); });
        });
    case FieldKind::Boolean:
        return stableSort(rows, order, [&](uint32_t a, uint32_t b) {
            return nullsFirst(a, b, [&](uint32_t x, uint32_t y) { return column.boolAt(x) < column.boolAt(y); });
        });
    case FieldKind::Text:
    case FieldKind::LongText:
        break;
    }
    QCollator collator(locale);
    PrimaryRanks ranks;
    if (!hasLetterContractions(locale) && ranks.build(rows, column, collator)) {
        ranks.encode(rows, column);
        return stableSort(rows, order, [&](uint32_t a, uint32_t b) {
            const bool na = column.isNull(rows[a]), nb = column.isNull(rows[b]);
            if (na || nb)
                return na && !nb;
            const std::string_view ka = ranks.key(a), kb = ranks.key(b);
            const int c = ka.compare(kb);
            if (c != 0)
                return c < 0;
            return collator.compare(qstring(column.textAt(rows[a])), qstring(column.textAt(rows[b]))) < 0;
        });
    }
    const std::vector<QCollatorSortKey> keys = collatorKeys(rows, column, collator);
    stableSort(rows, order, [&](uint32_t a, uint32_t b) {
        const bool na = column.isNull(rows[a]), nb = column.isNull(rows[b]);
        if (na || nb)
            return na && !nb;
        return keys[a].compare(keys[b]) < 0;
    });
}

} // namespace wms
