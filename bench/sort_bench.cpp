// Sorting 1,000,000 rows in memory by one column, as a click on a grid's
// header does: a text column (article names, plain and with Romanian letters)
// and a date column. Needs no server.
#include "data/RowOrder.h"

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
    Column plain(FieldKind::Text), romanian(FieldKind::Text), days(FieldKind::Date);
    const char *words[] = {"Apă ", "Brânză ", "Țuică ", "Șuncă ", "Înghețată "};
    for (size_t i = 0; i < n; ++i) {
        const std::string hash =
            QCryptographicHash::hash(QByteArray::number(qulonglong(i)), QCryptographicHash::Md5).toHex().toStdString();
        plain.appendText("Articol " + hash);
        romanian.appendText(std::string(words[i % 5]) + hash.substr(0, 8));
        days.appendInt32(int32_t(18262 + (i * 7919) % 1800));
    }
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    std::printf("sort 1,000,000 rows by one column (median of 3; aim < 300 ms each)\n");
    std::printf("  text, ASCII article names:       %.0f ms\n", medianMs(plain, Qt::AscendingOrder, ro));
    std::printf("  text, with Romanian letters:     %.0f ms\n", medianMs(romanian, Qt::AscendingOrder, ro));
    std::printf("  date:                            %.0f ms\n", medianMs(days, Qt::AscendingOrder, ro));
    std::printf("  date, descending:                %.0f ms\n", medianMs(days, Qt::DescendingOrder, ro));
}
