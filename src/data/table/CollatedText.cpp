/*
 * Builds the sort keys that order text columns. Each text is first rewritten by naturalText, so
 * that runs of digits compare as numbers, and is then given to the collator for a key. On Windows
 * the key comes straight from LCMapStringEx, with flags that match the collator's settings, or
 * from the raw UTF-16 units for the C locale; elsewhere it is QCollator's own sort key.
 * compareLeadingZeros breaks ties between texts whose numbers differ only in leading zeros.
 */
#include "data/table/CollatedText.h"

#include "data/table/Error.h"
#include "data/table/TextNumbers.h"

#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace wms::sorting {

namespace {

QString qstring(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

#ifdef Q_OS_WIN
// The flags Qt's Windows collator compares with.
DWORD windowsFlags(const QCollator &collator)
{
    DWORD flags = 0;
    // Each collator setting maps to one Windows flag; with none of them set, the flags stay 0.
    if (collator.caseSensitivity() == Qt::CaseInsensitive)
        flags |= NORM_IGNORECASE;
    if (collator.numericMode())
        flags |= SORT_DIGITSASNUMBERS;
    if (collator.ignorePunctuation())
        flags |= NORM_IGNORESYMBOLS;
    return flags;
}

// The C locale's collator compares UTF-16 units: big-endian bytes keep that order.
QByteArray codeUnitKey(const QString &text)
{
    // Two bytes per unit, high byte first, so 'A' (00 41) sorts before 'a' (00 61) when the bytes
    // are compared.
    QByteArray key(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        key[2 * i] = char(u >> 8);
        key[2 * i + 1] = char(u & 0xff);
    }
    return key;
}

class WindowsKeys {
public:
    // In the C locale no system call is made, and the name and flags go unused.
    explicit WindowsKeys(const QCollator &collator)
        : c_(collator.locale().language() == QLocale::C),
          name_(collator.locale().bcp47Name().toStdWString()),
          flags_(LCMAP_SORTKEY | windowsFlags(collator))
    {
    }

    QByteArray key(const QString &text) const
    {
        if (c_)
            return codeUnitKey(text);
        if (text.isEmpty()) // the system takes no empty text; the collator puts it first
            return {};
        const auto *in = reinterpret_cast<const wchar_t *>(text.utf16());
        // The first call, with no buffer and a size of 0, returns the key's size in bytes; the
        // second call fills a buffer of that size.
        const int size = LCMapStringEx(name_.c_str(), flags_, in, int(text.size()), nullptr, 0, nullptr, nullptr, 0);
        if (size <= 0)
            throw Error(QStringLiteral("Windows gave no sort key for \"%1\" (error %2)").arg(text).arg(GetLastError()));
        QByteArray key(size, Qt::Uninitialized);
        // The key is bytes, though the call's type says wide characters.
        LCMapStringEx(name_.c_str(), flags_, in, int(text.size()), reinterpret_cast<wchar_t *>(key.data()), size,
                      nullptr, nullptr, 0);
        return key;
    }

private:
    bool c_;
    std::wstring name_;
    DWORD flags_;
};
#endif

} // namespace

QString naturalText(std::string_view t)
{
    size_t pos = 0;
    // The scan skips to the first digit; a text without digits is returned unchanged.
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
        // For example, a 12-digit number 123456789012 gets one '9' (12 / 9 = 1) and then '3' (12 %
        // 9), so it becomes 93123456789012. A longer number therefore always has the larger
        // prefix.
        out.append(n.length() / 9, '9');
        out += char('0' + n.length() % 9);
        out.append(t.substr(n.start, n.length()));
        pos = n.end;
    }
    return qstring(out);
}

int compareLeadingZeros(std::string_view a, std::string_view b)
{
    // Both texts are walked number by number; the text between numbers is not compared here.
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && !isDigit(a[i]))
            ++i;
        while (j < b.size() && !isDigit(b[j]))
            ++j;
        // The comparison stops at the text with fewer numbers and counts the texts as equal.
        if (i == a.size() || j == b.size())
            return 0;
        const Number x = numberAt(a, i), y = numberAt(b, j);
        // "a07" against "a7": one leading zero against none gives 1, so "a7" comes first.
        if (x.zeros != y.zeros)
            return x.zeros < y.zeros ? -1 : 1;
        i = x.end;
        j = y.end;
    }
}

std::vector<CollatorKey> collatorKeys(const std::vector<uint32_t> &rows, const Column &column,
                                      const QCollator &collator)
{
    std::vector<CollatorKey> keys;
    // Exactly one key is made per entry of rows, in the same order.
    keys.reserve(rows.size());
#ifdef Q_OS_WIN
    const WindowsKeys windows(collator);
    for (const uint32_t r : rows)
        keys.push_back(windows.key(naturalText(column.textAt(r))));
#else
    for (const uint32_t r : rows)
        keys.push_back(collator.sortKey(naturalText(column.textAt(r))));
#endif
    return keys;
}

} // namespace wms::sorting
