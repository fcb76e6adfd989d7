#include "data/RowOrder.h"

#include <QCollator>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace wms;

namespace {

Column texts(const std::vector<const char *> &values)
{
    Column c(FieldKind::Text);
    for (const char *v : values)
        v ? c.appendText(v) : c.appendNull();
    return c;
}

std::vector<uint32_t> allRows(const Column &c)
{
    std::vector<uint32_t> rows(c.size());
    for (uint32_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

QStringList shown(const Column &c, const std::vector<uint32_t> &rows)
{
    QStringList out;
    for (const uint32_t r : rows)
        out << (c.isNull(r) ? QStringLiteral("<null>") : QString::fromUtf8(c.textAt(r).data(), qsizetype(c.textAt(r).size())));
    return out;
}

} // namespace

TEST(RowOrder, RomanianTextsInTheirAlphabetWithNoValueFirstAndStableTies)
{
    const Column c = texts({"tara", "Țară", "sac", "șase", "zebra", nullptr, "ac", "ăla", "âne", "in", "îl", "Ac", "",
                            "ac", "10", "9", "b"});
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    std::vector<uint32_t> rows = allRows(c);
    sortRows(rows, c, Qt::AscendingOrder, ro);
    EXPECT_EQ(shown(c, rows), QStringList({"<null>", "", "10", "9", "ac", "ac", "Ac", "ăla", "âne", "b", "in", "îl",
                                           "sac", "șase", "tara", "Țară", "zebra"}));
    EXPECT_EQ(rows[4], 6u); // the two equal "ac" keep their order
    EXPECT_EQ(rows[5], 13u);

    sortRows(rows = allRows(c), c, Qt::DescendingOrder, ro);
    EXPECT_EQ(shown(c, rows).first(), QStringLiteral("zebra"));
    EXPECT_EQ(shown(c, rows).last(), QStringLiteral("<null>"));
    EXPECT_EQ(rows[11], 6u); // ties keep their order descending too
    EXPECT_EQ(rows[12], 13u);
}

// The fast way for simple characters must agree with the collator itself,
// whatever the texts: random ones over letters, case, accents, digits and punctuation.
TEST(RowOrder, TextsSortExactlyAsTheCollatorComparesThem)
{
    const QString alphabet = QStringLiteral("aAbBcCsStTzZăĂâÂîÎșȘțȚşţéÉöÖçñ0123456789 -_.,'/()&");
    QRandomGenerator random(20261213);
    // Plain, and with a start every text shares that ends inside a character
    // (ș and ț share their first byte), which the keys skip.
    for (const QString &start : {QString(), QStringLiteral("Articol ")}) {
        for (const QLocale &locale : {QLocale(QLocale::Romanian, QLocale::Romania), QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                                      QLocale(QLocale::Czech, QLocale::CzechRepublic)}) {
            Column c(FieldKind::Text);
            std::vector<QString> values;
            for (int i = 0; i < 3000; ++i) {
                QString v = start.isEmpty() ? QString() : start + (i % 2 ? QStringLiteral("ș") : QStringLiteral("ț"));
                const int length = int(random.bounded(start.isEmpty() ? 6 : 20));
                for (int k = 0; k < length; ++k)
                    v += alphabet[qsizetype(random.bounded(int(alphabet.size())))];
                values.push_back(v);
                c.appendText(v.toStdString());
            }
            std::vector<uint32_t> rows = allRows(c);
            sortRows(rows, c, Qt::AscendingOrder, locale);
            const QCollator collator(locale);
            std::vector<uint32_t> expected = allRows(c);
            std::stable_sort(expected.begin(), expected.end(),
                             [&](uint32_t a, uint32_t b) { return collator.compare(values[a], values[b]) < 0; });
            EXPECT_EQ(shown(c, rows), shown(c, expected)) << locale.name().toStdString() << " " << start.toStdString();
        }
    }
}

TEST(RowOrder, NumbersDatesAndBooleansByValue)
{
    Column numbers(FieldKind::Float), days(FieldKind::Date), moments(FieldKind::DateTime), flags(FieldKind::Boolean);
    for (const double v : {10.0, -2.5, 9.0, 100.0})
        numbers.appendFloat(v);
    numbers.appendNull();
    for (const QDate &d : {QDate(2024, 5, 10), QDate(2023, 12, 31), QDate(2024, 1, 2)})
        days.appendInt32(toDayNumber(d));
    moments.appendInt64(5);
    moments.appendNull();
    moments.appendInt64(-7);
    flags.appendBool(true);
    flags.appendBool(false);
    flags.appendNull();
    struct Case {
        const Column &column;
        Qt::SortOrder order;
        std::vector<uint32_t> expected;
    };
    for (const Case &k : {Case{numbers, Qt::AscendingOrder, {4, 1, 2, 0, 3}}, Case{numbers, Qt::DescendingOrder, {3, 0, 2, 1, 4}},
                          Case{days, Qt::AscendingOrder, {1, 2, 0}}, Case{moments, Qt::AscendingOrder, {1, 2, 0}},
                          Case{flags, Qt::AscendingOrder, {2, 1, 0}}}) {
        std::vector<uint32_t> rows = allRows(k.column);
        sortRows(rows, k.column, k.order);
        EXPECT_EQ(rows, k.expected) << kindName(k.column.kind()).toStdString();
    }
}
