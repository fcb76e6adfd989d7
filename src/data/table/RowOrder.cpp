#include "data/table/RowOrder.h"

#include "data/table/Utf8.h"

#include <QCollator>
#include <algorithm>
#include <array>
#include <bit>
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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// How many bytes from pos on are ASCII digits, looked at eight at a time
// while the text has eight more.
size_t digitsFrom(std::string_view t, size_t pos)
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
Number numberAt(std::string_view t, size_t pos)
{
    const size_t end = pos + digitsFrom(t, pos);
    size_t start = pos;
    while (start < end && t[start] == '0')
        ++start;
    return {start - pos, start, end};
}

// The text the collator is given: each run of digits written as its length
// (a 9 for every nine digits, then the rest) and its digits without leading
// zeros, so that comparing digit by digit, as the collator does, compares
// the numbers whatever their size: "9" becomes "19", "10" "210", "007" "17",
// "0" "0". Other digits (Arabic, full-width) stay characters.
QString naturalText(std::string_view t)
{
    size_t pos = 0;
    while (pos < t.size() && !isDigit(t[pos]))
        ++pos;
    if (pos == t.size())
        return qstring(t);
    std::string out(t.substr(0, pos));
    while (pos < t.size()) {
        if (!isDigit(t[pos])) {
            out += t[pos++];
            continue;
        }
        const Number n = numberAt(t, pos);
        out.append(n.length() / 9, '9');
        out += char('0' + n.length() % 9);
        out.append(t.substr(n.start, n.length()));
        pos = n.end;
    }
    return qstring(out);
}

// Texts whose numbers are equal: the one written with fewer leading zeros
// first, number by number (7, 07, 007), so that the order does not hang on
// the order the rows came in.
int compareLeadingZeros(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && !isDigit(a[i]))
            ++i;
        while (j < b.size() && !isDigit(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            return 0;
        const Number x = numberAt(a, i), y = numberAt(b, j);
        if (x.zeros != y.zeros)
            return x.zeros < y.zeros ? -1 : 1;
        i = x.end;
        j = y.end;
    }
}

// Texts through the collator: one sort key per row (none without a value).
std::vector<QCollatorSortKey> collatorKeys(const std::vector<uint32_t> &rows, const Column &column,
                                           const QCollator &collator)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const uint32_t r : rows)
        keys.push_back(collator.sortKey(naturalText(column.textAt(r))));
    return keys;
}

// Texts of simple characters: each character becomes the rank of its primary
// weight, learnt from the collator itself, so that comparing the rank strings
// byte by byte gives the collator's first-level order (each number, when the
// texts hold digits, as packNatural writes it); texts equal at that level go
// to the collator for accents and case.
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

    // Whether any text holds a digit: then numbers are read as numbers.
    bool digits() const { return digits_; }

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

    // The first sixteen bytes of the text from pos on, with its numbers as
    // numbers, into key and next (big-endian, zero-padded). A number takes
    // one rank of its band, between the characters before digits and those
    // after them, for its length and first digit (past eight digits: the
    // band's last rank, then bytes for the length), then the rest of its
    // digits two to a byte. So a number meets a character as a digit would,
    // and another number by length and then digit by digit; its bytes after
    // the first meet only those of a number as long. One to three digits take
    // no more bytes than characters.
    void packNatural(std::string_view t, size_t pos, uint64_t &key, uint64_t &next) const
    {
        uint8_t out[16 + 4]; // a short number's digits are written four bytes at once
        size_t k = 0;
        while (k < 16 && pos < t.size()) {
            const auto b = static_cast<unsigned char>(t[pos]);
            if (!isDigit(char(b))) {
                out[k++] = b < 0x80 ? rank_[b] : rank_[utf8::next(t, pos)];
                pos += b < 0x80;
                continue;
            }
            if (shortNumber(t, pos, out, k))
                continue;
            const Number n = numberAt(t, pos);
            size_t d = n.start;
            const size_t head = n.length() == 0 ? 0
                                : n.length() <= 8 ? 1 + (n.length() - 1) * 9 + size_t(t[d++] - '1')
                                                  : numberRanks - 1;
            out[k++] = uint8_t(rank_['0'] + head);
            if (n.length() > 8)
                for (size_t rest = n.length() - 9; k < 16; rest -= 255) {
                    out[k++] = uint8_t(std::min<size_t>(rest, 255));
                    if (rest < 255)
                        break;
                }
            for (; d + 1 < n.end && k < 16; d += 2)
                out[k++] = uint8_t((t[d] - '0') * 10 + (t[d + 1] - '0'));
            if (d < n.end && k < 16)
                out[k++] = uint8_t((t[d] - '0') * 10);
            pos = n.end;
        }
        if (k < 16)
            std::memset(out + k, 0, 16 - k);
        std::memcpy(&key, out, 8);
        std::memcpy(&next, out + 8, 8);
        if constexpr (std::endian::native == std::endian::little) {
            key = __builtin_bswap64(key);
            next = __builtin_bswap64(next);
        }
    }

    // The two texts compared as packNatural orders them, to their ends.
    int compareNatural(std::string_view a, std::string_view b) const
    {
        size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const bool da = isDigit(a[i]), db = isDigit(b[j]);
            if (da && db) {
                const Number x = numberAt(a, i), y = numberAt(b, j);
                if (x.length() != y.length())
                    return x.length() < y.length() ? -1 : 1;
                if (const int c = a.substr(x.start, x.length()).compare(b.substr(y.start, y.length())); c != 0)
                    return c < 0 ? -1 : 1;
                i = x.end;
                j = y.end;
                continue;
            }
            // A number and a character: as a digit and the character (they differ).
            const uint8_t x = da ? rank_['0'] : next(a, i), y = db ? rank_['0'] : next(b, j);
            if (x != y)
                return x < y ? -1 : 1;
        }
        return i < a.size() ? 1 : j < b.size() ? -1 : 0;
    }

private:
    // The number at pos as packNatural writes it, read eight bytes at once
    // rather than with a branch per digit, when it ends within the eight bytes
    // from pos (as good as all numbers do) and the text has eight bytes. Its
    // bytes go to out at k (up to four) and pos and k move past them. False,
    // and nothing done, for any other.
    bool shortNumber(std::string_view t, size_t &pos, uint8_t *out, size_t &k) const
    {
        if constexpr (std::endian::native != std::endian::little)
            return false;
        if (t.size() < 8)
            return false;
        uint64_t w;
        if (pos + 8 <= t.size()) {
            std::memcpy(&w, t.data() + pos, 8);
        } else { // the text's last eight bytes, those before pos shifted out: zeros after its end
            std::memcpy(&w, t.data() + t.size() - 8, 8);
            w >>= 8 * (pos + 8 - t.size());
        }
        const uint64_t x = w ^ 0x3030303030303030u; // digits become 0..9
        const uint64_t low = 0x7F7F7F7F7F7F7F7Fu, high = 0x8080808080808080u;
        const uint64_t other = (((x & low) + 0x7676767676767676u) | x) & high; // bytes that are no digit
        if (other == 0)
            return false;
        const int run = std::countr_zero(other) / 8;
        const uint64_t nonzero = (((x & low) + low) | x) & high; // bytes that are no '0'
        const int zeros = std::countr_zero(nonzero) / 8;         // never past the run
        const int length = run - zeros;
        const uint64_t digits = x >> (8 * zeros);
        const int first = int(digits & 0xFF);
        out[k] = uint8_t(rank_['0'] + (length == 0 ? 0 : 1 + (length - 1) * 9 + first - 1));
        uint64_t v = length <= 1 ? 0 : (digits >> 8) & (~uint64_t(0) >> (64 - 8 * (length - 1)));
        v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu; // pairs in bytes 0, 2, 4; an odd last digit times ten
        v = (v | (v >> 8)) & 0x0000FFFF0000FFFFu;
        v = (v | (v >> 16)) & 0xFFFFFFFFu;
        const auto pairs = uint32_t(v);
        std::memcpy(out + k + 1, &pairs, 4);
        k += 1 + size_t(length) / 2;
        pos += size_t(run);
        return true;
    }

    uint8_t next(std::string_view text, size_t &pos) const
    {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            ++pos;
            return rank_[b];
        }
        return rank_[utf8::next(text, pos)];
    }

    // A number's ranks: one for zero, nine for each length up to eight digits
    // (by the first digit), one for longer.
    static constexpr size_t numberRanks = 1 + 8 * 9 + 1;

    std::array<uint8_t, simpleLimit> rank_{};
    bool digits_ = false;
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
            while (common > 0 && isDigit(first[common - 1]))
                --common; // nor inside a number: "1" is shared by 10 and 100
            const bool natural = ranks.digits();
            for (Item &it : items) {
                const std::string_view t = column.textAt(values[it.pos]);
                size_t pos = common;
                if (natural) {
                    ranks.packNatural(t, pos, it.key, it.next);
                } else {
                    it.key = ranks.pack(t, pos);
                    it.next = ranks.pack(t, pos);
                }
            }
            sortItems(items, order, [&](uint32_t a, uint32_t b) {
                const std::string_view ta = column.textAt(values[a]), tb = column.textAt(values[b]);
                if (ta == tb)
                    return false;
                const int c = natural ? ranks.compareNatural(ta.substr(common), tb.substr(common))
                                      : ranks.compare(ta.substr(common), tb.substr(common));
                if (c != 0)
                    return c < 0;
                // Equal at the first level: accents and case, as the collator has them.
                const int d = collator.compare(naturalText(ta), naturalText(tb));
                if (d != 0)
                    return d < 0;
                return compareLeadingZeros(ta, tb) < 0;
            });
        } else {
            const std::vector<QCollatorSortKey> keys = collatorKeys(values, column, collator);
            sortItems(items, order, [&](uint32_t a, uint32_t b) {
                const int c = keys[a].compare(keys[b]);
                if (c != 0)
                    return c < 0;
                return compareLeadingZeros(column.textAt(values[a]), column.textAt(values[b])) < 0;
            });
        }
        break;
    }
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
