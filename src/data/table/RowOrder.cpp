#include "data/table/RowOrder.h"

#include "data/table/CollatedText.h"
#include "data/table/NaturalKeys.h"
#include "data/table/PrimaryRanks.h"
#include "data/table/TextNumbers.h"
#include "data/table/Utf8.h"

#include <QCollator>
#include <algorithm>
#include <bit>
#include <cstring>

namespace wms {

namespace {

using namespace sorting;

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
    const auto less = [&](const Item &a, const Item &b) {
        if (a.key != b.key)
            return ascending ? a.key < b.key : a.key > b.key;
        if (a.next != b.next)
            return ascending ? a.next < b.next : a.next > b.next;
        if (tieLess(a.pos, b.pos))
            return ascending;
        if (tieLess(b.pos, a.pos))
            return !ascending;
        return a.pos < b.pos;
    };
    // First into buckets by the highest bits in which the keys differ, in one
    // pass that keeps the order, then each bucket on its own: a sort of a
    // million rows makes half the comparisons. Not when a sample shows that
    // the bits spread the items too little to pay for the pass.
    if (items.size() < 1024) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    const int bits = std::min(int(std::bit_width(items.size())) - 4, 16); // a bucket for every sixteen items
    uint64_t differ = 0;
    for (const Item &it : items)
        differ |= it.key ^ items[0].key;
    const int shift = std::max(0, int(std::bit_width(differ)) - bits);
    const size_t buckets = size_t(1) << bits;
    const auto bucket = [&](const Item &it) {
        const auto b = size_t(it.key >> shift) & (buckets - 1);
        return ascending ? b : buckets - 1 - b;
    };
    std::vector<size_t> sample;
    for (size_t i = 0; i < items.size(); i += items.size() / 256)
        sample.push_back(bucket(items[i]));
    std::sort(sample.begin(), sample.end());
    if (std::unique(sample.begin(), sample.end()) - sample.begin() < 16) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    std::vector<uint32_t> start(buckets + 1, 0);
    for (const Item &it : items)
        ++start[bucket(it) + 1];
    for (size_t b = 1; b <= buckets; ++b)
        start[b] += start[b - 1];
    std::vector<Item> sorted(items.size());
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (const Item &it : items)
        sorted[fill[bucket(it)]++] = it;
    for (size_t b = 0; b < buckets; ++b)
        if (start[b + 1] - start[b] > 1)
            std::sort(sorted.begin() + start[b], sorted.begin() + start[b + 1], less);
    items = std::move(sorted);
}

// The items of one key per value, in order.
template <typename KeyOf>
void sortByKey(std::vector<Item> &items, const std::vector<uint32_t> &values, Qt::SortOrder order, KeyOf keyOf)
{
    for (Item &it : items)
        it.key = keyOf(values[it.pos]);
    sortItems(items, order, [](uint32_t, uint32_t) { return false; });
}

// How many bytes every text starts with: they decide nothing, so the keys
// start after them. Never inside a character, nor inside a number ("1" is
// shared by 10 and 100).
size_t sharedHead(const std::vector<uint32_t> &values, const Column &column)
{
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
        --common;
    while (common > 0 && isDigit(first[common - 1]))
        --common;
    return common;
}

// Texts by the ranks of their characters, sixteen bytes past the shared head
// at once; texts equal there go to the ranks to their ends, then to the collator.
void sortTextsByRanks(std::vector<Item> &items, const std::vector<uint32_t> &values, const Column &column,
                      Qt::SortOrder order, const PrimaryRanks &ranks, const QCollator &collator)
{
    const size_t common = sharedHead(values, column);
    const bool natural = ranks.digits();
    const NaturalKeys numbers(ranks);
    for (Item &it : items) {
        const std::string_view t = column.textAt(values[it.pos]);
        size_t pos = common;
        if (natural) {
            numbers.pack(t, pos, it.key, it.next);
        } else {
            it.key = ranks.pack(t, pos);
            it.next = ranks.pack(t, pos);
        }
    }
    sortItems(items, order, [&](uint32_t a, uint32_t b) {
        const std::string_view ta = column.textAt(values[a]), tb = column.textAt(values[b]);
        if (ta == tb)
            return false;
        const int c = natural ? numbers.compare(ta.substr(common), tb.substr(common))
                              : ranks.compare(ta.substr(common), tb.substr(common));
        if (c != 0)
            return c < 0;
        // Equal at the first level: accents and case, as the collator has them.
        const int d = collator.compare(naturalText(ta), naturalText(tb));
        if (d != 0)
            return d < 0;
        return compareLeadingZeros(ta, tb) < 0;
    });
}

void sortTexts(std::vector<Item> &items, const std::vector<uint32_t> &values, const Column &column,
               Qt::SortOrder order, const QLocale &locale)
{
    const QCollator collator(locale);
    PrimaryRanks ranks;
    if (!hasLetterContractions(locale) && ranks.build(values, column, collator)) {
        sortTextsByRanks(items, values, column, order, ranks, collator);
        return;
    }
    const std::vector<CollatorKey> keys = collatorKeys(values, column, collator);
    sortItems(items, order, [&](uint32_t a, uint32_t b) {
        const int c = keys[a].compare(keys[b]);
        if (c != 0)
            return c < 0;
        return compareLeadingZeros(column.textAt(values[a]), column.textAt(values[b])) < 0;
    });
}

} // namespace

void sortRows(std::vector<uint32_t> &rows, const Column &column, Qt::SortOrder order, const QLocale &locale)
{
    // No value goes before every value ascending, after them descending, in the order it came.
    std::vector<uint32_t> nulls, values;
    values.reserve(rows.size());
    for (const uint32_t r : rows)
        (column.isNull(r) ? nulls : values).push_back(r);
    std::vector<Item> items(values.size());
    for (uint32_t i = 0; i < items.size(); ++i)
        items[i] = {0, 0, i};
    switch (column.kind()) {
    case FieldKind::Integer:
    case FieldKind::Date:
        sortByKey(items, values, order, [&](uint32_t r) { return signedKey(column.int32At(r)); });
        break;
    case FieldKind::BigInt:
    case FieldKind::DateTime:
        sortByKey(items, values, order, [&](uint32_t r) { return signedKey(column.int64At(r)); });
        break;
    case FieldKind::Float:
        sortByKey(items, values, order, [&](uint32_t r) { return floatKey(column.floatAt(r)); });
        break;
    case FieldKind::Boolean:
        sortByKey(items, values, order, [&](uint32_t r) { return column.boolAt(r) ? uint64_t(1) : uint64_t(0); });
        break;
    case FieldKind::Text:
    case FieldKind::LongText:
        sortTexts(items, values, column, order, locale);
        break;
    }
    rows.clear();
    if (order == Qt::AscendingOrder)
        rows = std::move(nulls);
    rows.reserve(rows.size() + items.size() + (order == Qt::DescendingOrder ? nulls.size() : 0));
    for (const Item &it : items)
        rows.push_back(values[it.pos]);
    if (order == Qt::DescendingOrder)
        rows.insert(rows.end(), nulls.begin(), nulls.end());
}

} // namespace wms
