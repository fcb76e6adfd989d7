#include "data/table/RowOrder.h"

#include <QCollator>
#include <algorithm>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>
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

// Where two orders of the same rows part first, in words: gtest would print
// thousands of rows, and texts as UTF-16 units.
std::string firstDifference(const Column &c, const std::vector<uint32_t> &rows, const std::vector<uint32_t> &expected)
{
    if (rows.size() != expected.size())
        return "the lengths differ";
    const auto [got, want] = std::mismatch(rows.begin(), rows.end(), expected.begin());
    if (got == rows.end())
        return {};
    const auto named = [&](uint32_t r) {
        const QString text = c.kind() == FieldKind::Text ? shown(c, {r}).first() : QString();
        return QStringLiteral("row %1 \"%2\"").arg(r).arg(text);
    };
    return QStringLiteral("at %1: %2 where %3 belongs").arg(got - rows.begin()).arg(named(*got), named(*want)).toStdString();
}

// The collator's own numeric mode (ICU) compares runs of digits as numbers
// too; equal numbers written with more leading zeros come after.
bool naturalLess(const QCollator &numeric, const QString &a, const QString &b)
{
    if (const int c = numeric.compare(a, b); c != 0)
        return c < 0;
    static const QRegularExpression run(QStringLiteral("[0-9]+"));
    auto i = run.globalMatch(a), j = run.globalMatch(b);
    while (i.hasNext() && j.hasNext()) {
        const QString x = i.next().captured(), y = j.next().captured();
        const auto zeros = [](const QString &d) {
            qsizetype n = 0;
            while (n < d.size() && d[n] == u'0')
                ++n;
            return n;
        };
        if (zeros(x) != zeros(y))
            return zeros(x) < zeros(y);
    }
    return false;
}

QCollator numericCollator(const QLocale &locale)
{
    QCollator c(locale);
    c.setNumericMode(true);
    return c;
}

// ICU's numeric mode, like the sort, lets leading zeros decide only when all
// else is equal; Windows' (as Wine has it) lets them decide before the rest of
// the text, and is no oracle for numbers: there the random texts leave the
// digits out, and the tests of numbered texts against it do not run.
bool collatorOrdersNumbersAsTheSort()
{
    return numericCollator(QLocale(QLocale::Romanian, QLocale::Romania)).compare(u"9a", u"09b") < 0;
}

} // namespace

TEST(RowOrder, RomanianTextsInTheirAlphabetWithNoValueFirstAndStableTies)
{
    const Column c = texts({"tara", "Țară", "sac", "șase", "zebra", nullptr, "ac", "ăla", "âne", "in", "îl", "Ac", "",
                            "ac", "10", "9", "b"});
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    std::vector<uint32_t> rows = allRows(c);
    sortRows(rows, c, Qt::AscendingOrder, ro);
    EXPECT_EQ(shown(c, rows), QStringList({"<null>", "", "9", "10", "ac", "ac", "Ac", "ăla", "âne", "b", "in", "îl",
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
// whatever the texts: random ones over letters, case, accents, digits and
// punctuation, their numbers as the collator's numeric mode has them.
TEST(RowOrder, TextsSortExactlyAsTheCollatorComparesThem)
{
    QString alphabet = QStringLiteral("aAbBcCsStTzZăĂâÂîÎșȘțȚşţéÉöÖçñ0123456789 -_.,'/()&00");
    if (!collatorOrdersNumbersAsTheSort())
        alphabet.remove(QRegularExpression(QStringLiteral("[0-9]")));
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
            const QCollator collator = numericCollator(locale);
            std::vector<uint32_t> expected = allRows(c);
            std::stable_sort(expected.begin(), expected.end(),
                             [&](uint32_t a, uint32_t b) { return naturalLess(collator, values[a], values[b]); });
            EXPECT_EQ(firstDifference(c, rows, expected), "") << locale.name().toStdString() << " " << start.toStdString();
        }
    }
}

// Document numbers and codes as a store keeper reads them. Each pair is
// sorted both ways, given in the wrong order, beside a third row: an empty
// text (the keys then start at the first character) or one the fast way does
// not take, which sends the whole column to the collator's sort keys.
TEST(RowOrder, DigitsInsideTextsCompareAsNumbers)
{
    struct Case {
        std::string before, after;
    };
    const std::string nines(299, '9'), power = "1" + std::string(299, '0'); // 299 and 300 digits
    const Case cases[] = {
        {"9", "10"}, {"10", "11"}, {"11", "101"}, {"101", "109"}, {"A2", "A10"}, {"AVZ 9", "AVZ 10"},
        {"AVZ_C 9", "AVZ_C 10"}, {"AVZ 10", "AVZ_C 9"}, // the text before the number decides first
        {"A1B", "A10"}, {"A 10", "A1"}, {"", "0"}, {"0", "1"}, {"A", "A0"},
        // Equal numbers: fewer leading zeros first, and only when all else is equal.
        {"7", "07"}, {"07", "007"}, {"0", "00"}, {"007", "8"}, {"a07a", "a7b"}, {"x7y007", "x07y7"},
        // Past 64 bits: by length without the leading zeros, then digit by digit.
        {"18446744073709551615", "18446744073709551616"}, {"99999999999999999999", "100000000000000000000"},
        {"0000000000000000000000000000000000001", "2"}, {"999999999", "1000000000"},
        {"99999999999999999", "100000000000000000"},
        {"R 123456789012345678901234567890 B", "R 123456789012345678901234567891 A"}, {nines, power},
        {"A" + nines + "B", "A" + power + "A"}, {"A" + power + "A", "A" + power + "B"},
        // Romanian letters, case and accents as before, the number between them.
        {"Tuică 10", "Țuică 9"}, {"ăla 10", "âla 2"}, {"sac 100", "șac 1"}, {"a10", "ă9"}, {"A9", "a10"},
        {"a10", "A10"}, {"é9", "e10"}, {"e10", "é10"},
        // Other digits are characters: Arabic-Indic one then zero, before nine.
        {"x١٠", "x٩"},
        // Past the first sixteen characters, where the keys end.
        {"Surub autoforant zincat 4,2x13", "Surub autoforant zincat 4,2x100"},
        {"Document de livrare nr 0009", "Document de livrare nr 10"},
        {"Document de livrare nr 7", "Document de livrare nr 07"},
        {"Document de livrare nr 9", "Document de livrare nr A"},
        {"Document de livrare nr _", "Document de livrare nr 0"},
        {"Înghețată de casă 9 kg", "Înghețată de casă 10 g"},
        {"Înghețată de casă 10 kg", "Înghețată de casă 10 Kg"},
    };
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    for (const Case &k : cases) {
        for (const bool fast : {true, false}) {
            const Column c = texts({k.after.c_str(), k.before.c_str(), fast ? "" : "Ω"});
            std::vector<uint32_t> rows = allRows(c);
            sortRows(rows, c, Qt::AscendingOrder, ro);
            rows.erase(std::remove(rows.begin(), rows.end(), 2u), rows.end());
            EXPECT_EQ(rows, std::vector<uint32_t>({1, 0}))
                << k.before << " < " << k.after << (fast ? "" : " (sort keys)");
            sortRows(rows = allRows(c), c, Qt::DescendingOrder, ro);
            rows.erase(std::remove(rows.begin(), rows.end(), 2u), rows.end());
            EXPECT_EQ(rows, std::vector<uint32_t>({0, 1})) << k.before << " < " << k.after << " descending";
        }
    }
}

// Whole columns: the document list's numbers (the 10, 101 … 109, 11 that was
// seen), series before their numbers, and Romanian names with numbers; no
// value first ascending and last descending, the empty text first of the values.
TEST(RowOrder, ColumnsOfNumberedTextsInOrder)
{
    struct Case {
        std::vector<const char *> values;
        QStringList ascending;
    };
    const Case cases[] = {
        {{"10", "101", "102", "103", "104", "105", "106", "107", "108", "109", "11", "9", "1", nullptr, "100", "", "2"},
         {"<null>", "", "1", "2", "9", "10", "11", "100", "101", "102", "103", "104", "105", "106", "107", "108", "109"}},
        {{"AVZ_C 10", "AVZ 10", "NIR 2", "AVZ 9", "AVZ_C 9", "AVZ 100", "AVZ_C 1", "AVZ 1000000000000000000001"},
         {"AVZ 9", "AVZ 10", "AVZ 100", "AVZ 1000000000000000000001", "AVZ_C 1", "AVZ_C 9", "AVZ_C 10", "NIR 2"}},
        {{"Țuică 10", "tuică 2", "zebra", "Tuică 10", "șase 3", "sase 20", "sac 5", "âla 1", "ăla 1", "ala 10", "îl 2",
          "il 3"},
         {"ala 10", "ăla 1", "âla 1", "il 3", "îl 2", "sac 5", "sase 20", "șase 3", "tuică 2", "Tuică 10", "Țuică 10",
          "zebra"}},
    };
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    for (const Case &k : cases) {
        const Column c = texts(k.values);
        std::vector<uint32_t> rows = allRows(c);
        sortRows(rows, c, Qt::AscendingOrder, ro);
        EXPECT_EQ(shown(c, rows), k.ascending);
        sortRows(rows = allRows(c), c, Qt::DescendingOrder, ro);
        QStringList descending = k.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(shown(c, rows), descending);
    }
}

// Rows equal as texts keep the order they came in, both ways; those equal
// only as numbers go by their leading zeros.
TEST(RowOrder, EqualNumbersKeepTheirOrder)
{
    const Column c = texts({"AVZ 07", "AVZ 7", "AVZ 7", "AVZ 007", "AVZ 07"});
    std::vector<uint32_t> rows = allRows(c);
    sortRows(rows, c, Qt::AscendingOrder, QLocale(QLocale::Romanian, QLocale::Romania));
    EXPECT_EQ(rows, std::vector<uint32_t>({1, 2, 0, 4, 3}));
    sortRows(rows = allRows(c), c, Qt::DescendingOrder, QLocale(QLocale::Romanian, QLocale::Romania));
    EXPECT_EQ(rows, std::vector<uint32_t>({3, 0, 4, 1, 2}));
}

// Numbers of every length up to forty digits, with and without leading zeros,
// between letters, in long texts whose keys end inside a number: the same
// order as the collator's numeric mode, on the fast way and on sort keys.
TEST(RowOrder, LongNumbersAgreeWithTheCollatorsNumericMode)
{
    if (!collatorOrdersNumbersAsTheSort())
        GTEST_SKIP() << "this system's numeric collator lets leading zeros decide first";
    QRandomGenerator random(20261214);
    const QLocale ro(QLocale::Romanian, QLocale::Romania);
    const QCollator collator = numericCollator(ro);
    for (const QString &extra : {QString(), QStringLiteral("Ω")}) {
        Column c(FieldKind::Text);
        std::vector<QString> values;
        for (int i = 0; i < 3000; ++i) {
            QString v;
            const int parts = 1 + int(random.bounded(4));
            for (int p = 0; p < parts; ++p) {
                v += QStringLiteral("AaĂșȘ _").mid(int(random.bounded(7)), int(random.bounded(3)));
                v += QString(int(random.bounded(3)) == 0 ? int(random.bounded(4)) : 0, u'0');
                const int digits = int(random.bounded(41));
                for (int d = 0; d < digits; ++d)
                    v += QChar(u'0' + (d == 0 ? 1 + int(random.bounded(9)) : int(random.bounded(10))));
            }
            if (i == 0)
                v += extra;
            values.push_back(v);
            c.appendText(v.toStdString());
        }
        std::vector<uint32_t> rows = allRows(c);
        sortRows(rows, c, Qt::AscendingOrder, ro);
        std::vector<uint32_t> expected = allRows(c);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](uint32_t a, uint32_t b) { return naturalLess(collator, values[a], values[b]); });
        EXPECT_EQ(firstDifference(c, rows, expected), "") << (extra.isEmpty() ? "fast" : "sort keys");
    }
}

// Enough rows for the sort to go by buckets of its keys first: numbers,
// days and numbered texts with many ties and some without a value, both ways,
// against a plain stable sort of the values.
TEST(RowOrder, ManyRowsInOrderBothWaysWithTiesInTheOrderTheyCame)
{
    QRandomGenerator random(20261215);
    Column numbers(FieldKind::Float), days(FieldKind::Date), codes(FieldKind::Text);
    std::vector<QString> texts;
    const QStringList words = {QStringLiteral("AVZ "), QStringLiteral("AVZ_C "), QStringLiteral("Țuică "),
                               QStringLiteral("tuica ")};
    for (int i = 0; i < 20000; ++i) {
        const bool none = random.bounded(20) == 0;
        none ? numbers.appendNull() : numbers.appendFloat(double(int(random.bounded(4000)) - 2000) / 4);
        none ? days.appendNull() : days.appendInt32(toDayNumber(QDate(2020, 1, 1).addDays(random.bounded(3000))));
        QString code = words[qsizetype(random.bounded(4))] + QString(int(random.bounded(2)), u'0')
                       + QString::number(random.bounded(random.bounded(2) ? 1000 : 100000000));
        texts.push_back(code);
        none ? codes.appendNull() : codes.appendText(code.toStdString());
    }
    const QCollator collator = numericCollator(QLocale(QLocale::Romanian, QLocale::Romania));
    struct Case {
        const Column &column;
        std::function<bool(uint32_t, uint32_t)> less;
    };
    const Case cases[] = {
        {numbers, [&](uint32_t a, uint32_t b) { return numbers.floatAt(a) < numbers.floatAt(b); }},
        {days, [&](uint32_t a, uint32_t b) { return days.int32At(a) < days.int32At(b); }},
        {codes, [&](uint32_t a, uint32_t b) { return naturalLess(collator, texts[a], texts[b]); }},
    };
    for (const Case &k : cases) {
        if (&k.column == &codes && !collatorOrdersNumbersAsTheSort())
            continue; // no oracle for numbered texts
        std::vector<uint32_t> nulls, values;
        for (const uint32_t r : allRows(k.column))
            (k.column.isNull(r) ? nulls : values).push_back(r);
        std::vector<uint32_t> ascending = values, descending = values;
        std::stable_sort(ascending.begin(), ascending.end(), k.less);
        std::stable_sort(descending.begin(), descending.end(), [&](uint32_t a, uint32_t b) { return k.less(b, a); });
        ascending.insert(ascending.begin(), nulls.begin(), nulls.end());
        descending.insert(descending.end(), nulls.begin(), nulls.end());

        std::vector<uint32_t> rows = allRows(k.column);
        sortRows(rows, k.column, Qt::AscendingOrder, QLocale(QLocale::Romanian, QLocale::Romania));
        EXPECT_EQ(firstDifference(k.column, rows, ascending), "") << kindName(k.column.kind()).toStdString();
        sortRows(rows = allRows(k.column), k.column, Qt::DescendingOrder, QLocale(QLocale::Romanian, QLocale::Romania));
        EXPECT_EQ(firstDifference(k.column, rows, descending), "") << kindName(k.column.kind()).toStdString() << " descending";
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
