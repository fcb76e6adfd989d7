#include "rules/ShelfOrder.h"

#include <algorithm>
#include <numeric>

namespace wms {

int naturalCompare(QStringView a, QStringView b)
{
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // The digits from k on, past their leading zeros; k moves past them.
    auto number = [&](QStringView s, qsizetype &k) {
        while (k < s.size() && s[k] == u'0')
            ++k;
        const qsizetype start = k;
        while (k < s.size() && isDigit(s[k]))
            ++k;
        return s.sliced(start, k - start);
    };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const QStringView x = number(a, i), y = number(b, j);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y))
                return c;
        } else {
            const QChar x = a[i++].toCaseFolded(), y = b[j++].toCaseFolded();
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return a.compare(b); // A02 and A2, a1 and A1: still one order
}

std::vector<int> shelfOrder(const QList<QString> &locations)
{
    std::vector<int> lines(size_t(locations.size()));
    std::iota(lines.begin(), lines.end(), 0);
    // Stable: the lines of one shelf stay as the caller listed them.
    std::stable_sort(lines.begin(), lines.end(), [&](int a, int b) {
        const QString &x = locations[a], &y = locations[b];
        if (x.isEmpty() || y.isEmpty())
            return y.isEmpty() && !x.isEmpty(); // no shelf: last
        return naturalCompare(x, y) < 0;
    });
    return lines;
}

} // namespace wms
