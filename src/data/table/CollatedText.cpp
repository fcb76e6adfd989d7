#include "data/table/CollatedText.h"

#include "data/table/TextNumbers.h"

#include <string>

namespace wms::sorting {

namespace {

QString qstring(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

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

std::vector<QCollatorSortKey> collatorKeys(const std::vector<uint32_t> &rows, const Column &column,
                                           const QCollator &collator)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const uint32_t r : rows)
        keys.push_back(collator.sortKey(naturalText(column.textAt(r))));
    return keys;
}

} // namespace wms::sorting
