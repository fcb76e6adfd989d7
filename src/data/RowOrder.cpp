#include "data/RowOrder.h"

#include "data/Utf8.h"

#include <QCollator>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace wms {

namespace {

// Characters that are one collation element each in the locales the fast
// path serves: printable ASCII and the Latin letters of Latin-1 and Extended-A,
// with Romanian's comma-below letters, but not those that expand (ß, æ, œ, ĳ).
constexpr char32_t simpleLimit = 0x21C;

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

QString qstring(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Texts through the collator: one sort key per row (none without a value).
std::vector<QCollatorSortKey> collatorKeys(const std::vector<uint32_t> &rows, const Column &column,
                                           const QCollator &collator)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const uint32_t r : rows)
        keys.push_back(collator.sortKey(qstring(column.textAt(r))));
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

private:
    uint8_t next(std::string_view text, size_t &pos) const
    {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            ++pos;
            return rank_[b];
        }
        return rank_[utf8::next(text, pos)];
    }

    std::array<uint8_t, simpleLimit> rank_{};
};

// What is sorted: an order-keeping key of the value (for texts, their first
// sixteen distinguishing bytes) and the row's position, which breaks ties
// so that equal rows keep their order.
struct Item {
    uint64_t key, next; // next: for texts, the eight bytes after key's
    uint32_t pos;
};

uint64_t signedKey(int64_t v) { return uint64_t(v) ^ (uint64_t(1) << 63); }

uint64_t floatKey(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (uint64_t(1) << 63);
}

// The items in order: by key, then by tieLess when keys are equal, then by position.
template <typename TieLess> void sortItems(std::vector<Item> &items, Qt::SortOrder order, TieLess tieLess)
{
    const bool ascending = order == Qt::AscendingOrder;
    std::sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        if (a.key != b.key)
            return ascending ? a.key < b.key : a.key > b.key;
        if (a.next != b.next)
            return ascending ? a.next < b.next : a.next > b.next;
        if (tieLess(a.pos, b.pos))
            return ascending;
        if (tieLess(b.pos, a.pos))
            return !ascending;
        return a.pos < b.pos;
    });
}

} // namespace

void sortRows(std::vector<uint32_t> &rows, const Column &column, Qt::SortOrder order, const QLocale &locale)
{
    // No value goes before every value ascending, after them descending, in the order it came.
    std::vector<uint32_t> nulls, values;
    for (const uint32_t r : rows)
        (column.isNull(r) ? nulls : values).push_back(r);
    std::vector<Item> items(values.size());
    for (uint32_t i = 0; i < items.size(); ++i)
        items[i] = {0, 0, i};
    const auto noTie = [](uint32_t, uint32_t) { return false; };
    switch (column.kind()) {
    case FieldKind::Integer:
    case FieldKind::Date:
        for (Item &it : items)
            it.key = signedKey(column.int32At(values[it.pos]));
        sortItems(items, order, noTie);
        break;
    case FieldKind::BigInt:
    case FieldKind::DateTime:
        for (Item &it : items)
            it.key = signedKey(column.int64At(values[it.pos]));
        sortItems(items, order, noTie);
        break;
    case FieldKind::Float:
        for (Item &it : items)
            it.key = floatKey(column.floatAt(values[it.pos]));
        sortItems(items, order, noTie);
        break;
    case FieldKind::Boolean:
        for (Item &it : items)
            it.key = column.boolAt(values[it.pos]) ? 1 : 0;
        sortItems(items, order, noTie);
        break;
    case FieldKind::Text:
    case FieldKind::LongText: {
        const QCollator collator(locale);
        PrimaryRanks ranks;
        if (!hasLetterContractions(locale) && ranks.build(values, column, collator)) {
            // The bytes every text starts with decide nothing: the keys start after them.
            const std::string_view first = values.empty() ? std::string_view() : column.textAt(values[0]);
            size_t common = first.size();
            for (size_t i = 1; i < values.size() && common > 0; ++i) {
                const std::string_view t = column.textAt(values[i]);
                size_t n = 0;
                while (n < common && n < t.size() && first[n] == t[n])
                    ++n;
                common = n;
            }
            while (common > 0 && common < first.size() && utf8::isContinuation(first[common]))
                --common; // not inside a character
            for (Item &it : items) {
                const std::string_view t = column.textAt(values[it.pos]);
                size_t pos = common;
                it.key = ranks.pack(t, pos);
                it.next = ranks.pack(t, pos);
            }
            sortItems(items, order, [&](uint32_t a, uint32_t b) {
                const std::string_view ta = column.textAt(values[a]), tb = column.textAt(values[b]);
                const int c = ranks.compare(ta.substr(common), tb.substr(common));
                if (c != 0)
                    return c < 0;
                // Equal at the first level: accents and case, as the collator has them.
                return collator.compare(qstring(ta), qstring(tb)) < 0;
            });
        } else {
            const std::vector<QCollatorSortKey> keys = collatorKeys(values, column, collator);
            sortItems(items, order, [&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
        }
        break;
    }
    }
    rows.clear();
    if (order == Qt::AscendingOrder)
        rows = std::move(nulls);
    for (const Item &it : items)
        rows.push_back(values[it.pos]);
    if (order == Qt::DescendingOrder)
        rows.insert(rows.end(), nulls.begin(), nulls.end());
}

} // namespace wms
