// Sorting 1,000,000 rows in memory by one column, as a click on a grid's
// header does: a text column (article names, plain and with Romanian letters;
// the same names with no digit; document numbers, whose digits compare as
// numbers) and a date column. The article names end in a hexadecimal digest,
// so a number every two or three characters: the most numbers a text column
// is likely to hold. Needs no server.
#include "data/table/RowOrder.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace wms;

namespace {

double medianMs(const Column &column, Qt::SortOrder order, const QLocale &locale)
{
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        std::vector<uint32_t> rows(column.size());
        for (uint32_t i = 0; i < rows.size(); ++i)
            rows[i] = i;
        QElapsedTimer t;
        t.start();
        sortRows(rows, column, order, locale);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

} // namespace

int main()
{
    const size_t n = 1000000;
    Column plain(FieldKind::Text), romanian(FieldKind::Text), letters(FieldKind::Text), numbers(FieldKind::Text),
        series(FieldKind::Text), days(FieldKind::Date);
    const char *prefixes[] = {"AVZ ", "AVZ_C ", "NIR ", "FACT ", "BC "};
    const char *words[] = {"Apă ", "Brânză ", "Țuică ", "Șuncă ", "Înghețată "};
    for (size_t i = 0; i < n; ++i) {
        const std::string hash =
            QCryptographicHash::hash(QByteArray::number(qulonglong(i)), QCryptographicHash::Md5).toHex().toStdString();
        plain.appendText("Articol " + hash);
        romanian.appendText(std::string(words[i % 5]) + hash.substr(0, 8));
        std::string noDigits = hash;
        for (char &c : noDigits)
            if (c >= '0' && c <= '9')
                c = char('g' + (c - '0'));
        letters.appendText("Articol " + noDigits);
        const std::string number = std::to_string(1 + (i * 7919) % n); // every number once, shuffled
        numbers.appendText(number);
        series.appendText(prefixes[i % 5] + number);
        days.appendInt32(int32_t(18262 + (i * 7919) % 1800));
    }
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    std::printf("sort 1,000,000 rows by one column (median of 3; aim < 300 ms each)\n");
    std::printf("  text, ASCII article names:       %.0f ms\n", medianMs(plain, Qt::AscendingOrder, ro));
    std::printf("  text, with Romanian letters:     %.0f ms\n", medianMs(romanian, Qt::AscendingOrder, ro));
    std::printf("  text, article names, no digit:   %.0f ms\n", medianMs(letters, Qt::AscendingOrder, ro));
    std::printf("  text, document numbers (1..1e6): %.0f ms\n", medianMs(numbers, Qt::AscendingOrder, ro));
    std::printf("  text, series and number:         %.0f ms\n", medianMs(series, Qt::AscendingOrder, ro));
    std::printf("  date:                            %.0f ms\n", medianMs(days, Qt::AscendingOrder, ro));
    std::printf("  date, descending:                %.0f ms\n", medianMs(days, Qt::DescendingOrder, ro));
}
