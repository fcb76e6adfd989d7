/*
 * Checks the filter language: parsing, binding to a table's fields with a case option and a
 * locale, and selecting row numbers from a five-row sample. It also checks that a quoted text
 * survives tokenizing and that malformed or mismatched filters raise an Error with a message. The
 * DataSet tests check that a filter is bound again whenever the rows' fields, the case option or
 * the default locale change, and that a refused filter or a refused set of rows leaves the
 * previous state in place. The results are written as strings of row digits.
 */
#include "data/dataset/DataSet.h"
#include "data/filter/FilterExpr.h"
#include "data/filter/Quoting.h"
#include "data/filter/Tokenizer.h"
#include "data/table/Error.h"

#include <gtest/gtest.h>

using namespace wms;

namespace {

QDateTime at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Five rows with the kinds the grids hold; row 4 is mostly empty.
Table sampleTable()
{
    // The seven fields cover each kind the filter compares: text, Boolean, date, date-time, float
    // and integer.
    Table t({textField("articol", 200), textField("tip_doc", 7), field("are_scanari", FieldKind::Boolean),
             field("data_doc", FieldKind::Date), field("data_listare", FieldKind::DateTime),
             field("cant", FieldKind::Float), field("scv", FieldKind::Integer)});
    // A default QVariant is a null value, so it exercises the Null and is-null cases.
    const QVariant none;
    const QVariantList rows[] = {
        {"ab", "AVZ_C", true, QDate(2021, 9, 30), at(2021, 9, 30, 14, 5), 2.5, 1},
        {"Abc", "NIR", false, QDate(2021, 9, 29), none, 3.0, 2},
        {"O'Brien", "nir", none, QDate(2021, 10, 1), at(2021, 10, 1), none, 3},
        {QString::fromUtf8("Ăbc"), "BT", true, none, at(2021, 9, 30, 23, 59, 59), 10.0, 10},
        {none, "FactCI", false, QDate(2021, 9, 30), none, 0.0, 11},
    };
    for (const auto &values : rows) {
        // appendRow returns the new row's index, and each value is written column by column in
        // field order.
        const size_t r = t.appendRow();
        for (int c = 0; c < values.size(); ++c)
            t.column(c).setValue(r, values[c]);
    }
    return t;
}

// A data set that takes its rows from the test, as from a read.
class Rows : public DataSet {
public:
    using DataSet::setRows;
};

std::string shown(const DataSet &ds)
{
    std::string out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out += std::to_string(ds.tableRow(row));
    return out;
}

// The same rows with the fields in reverse order, as another query may return them.
Table reversed(const Table &t)
{
    // The fields are reversed, and the value of column c goes to column count-1-c, so each field
    // keeps its own values.
    Table out(FieldDefs(t.fields().rbegin(), t.fields().rend()));
    for (size_t r = 0; r < t.rowCount(); ++r) {
        out.appendRow();
        for (int c = 0; c < t.columnCount(); ++c)
            out.column(t.columnCount() - 1 - c).setValue(r, t.column(c).value(r));
    }
    return out;
}

std::string selected(const QString &filter, bool caseInsensitive = true)
{
    const Table t = sampleTable();
    std::string out;
    // A Romanian locale reads days such as '30.09.2021' and writes 2.5 as '2,5', which the
    // like-over-numbers cases depend on.
    const QLocale locale(QLocale::Romanian, QLocale::Romania);
    for (uint32_t r : FilterExpr::parse(filter).bind(t.fields(), caseInsensitive, locale).select(t))
        out += std::to_string(r);
    return out;
}

} // namespace

TEST(FilterExpr, EveryTextTheFilterDialogBuildsMeansWhatItSays)
{
    struct Case {
        const char *filter;
        const char *rows;
    };
    // Worked examples: 'a%' picks "ab" and "Abc" but not "Ăbc", since Ă is not a even without
    // case. 'cant > 2.5' gives "13" (3.0 and 10.0), with the null in row 2 left out. 'scv like 1%'
    // gives 1, 10 and 11. '= False' skips row 2, whose value is null.
    const Case cases[] = {
        // typed text: like with a trailing %, compared without case
        {"articol like 'a%'", "01"},
        {"articol like 'ab%'", "01"},
        {"articol like 'ăB%'", "3"},
        {"articol like 'O''B%'", "2"},
        {"tip_doc like 'AV%'", "0"},
        {"articol like '%b%'", "0123"},
        {"articol like 'a_c'", "1"},
        {"tip_doc = 'nir'", "12"},
        // True / False
        {"are_scanari = True", "03"},
        {"are_scanari = False", "14"},
        // Is Null / Is Not Null
        {"data_listare = Null", "14"},
        {"not data_listare = Null", "023"},
        {"articol = Null", "4"},
        // the picker: a day in the locale's short format, against a date and a date-time
        {"data_doc = '30.09.2021'", "04"},
        {"data_listare = '30.09.2021'", "03"},
        {"data_listare >= '01.10.2021'", "2"},
        {"data_listare < '01.10.2021'", "03"},
        {"data_listare = '30.09.2021 14:05:00'", "0"},
        // like over numbers goes by their text, in the locale's form
        {"cant like '2,5%'", "0"},
        {"scv like '1%'", "034"},
        // the rest of the grammar
        {"cant > 2.5", "13"},
        {"scv >= 10 and tip_doc <> 'BT'", "4"},
        {"(tip_doc = 'NIR' or tip_doc = 'BT') and not are_scanari = True", "12"},
        {"articol is not null and cant is null", "2"},
        {"are_scanari", "03"},
        {"NOT (scv < 3) AND articol LIKE '%'", "23"},
        {"", "01234"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(selected(QString::fromUtf8(c.filter)), c.rows) << c.filter;
}

TEST(FilterExpr, AQuotedTextReadsBackAsItWas)
{
    const char *texts[] = {"",   "ab",     "O'Brien", "'",   "''",        "'a'",    "a b", "  a  b  ",
                           "%_", "[x] \"y\"", "ĂbcȚ",    "a\tb", "it's 'q' or", "x = 'y'"};
    Table t({textField("articol", 200)});
    for (const char *text : texts)
        t.column(0).setValue(t.appendRow(), QString::fromUtf8(text));
    for (size_t i = 0; i < std::size(texts); ++i) {
        // A trailing " or" is added so that the test also checks the quoted token ends exactly
        // where the quoting ends.
        const QString text = QString::fromUtf8(texts[i]), quoted = quotedFilterText(text);
        // One text token holding the text, and the filter goes on after it.
        filter::Tokenizer tokens(quoted + QLatin1String(" or"));
        EXPECT_EQ(tokens.token().type, filter::Tok::Text) << texts[i];
        EXPECT_EQ(tokens.token().text, text) << quoted.toStdString();
        tokens.advance();
        EXPECT_TRUE(tokens.isKeyword("or")) << quoted.toStdString();
        // As the filter dialog builds it: exactly the row with that text.
        const std::vector<uint32_t> rows =
            FilterExpr::parse(QLatin1String("articol = ") + quoted).bind(t.fields(), false).select(t);
        EXPECT_EQ(rows, std::vector<uint32_t>{uint32_t(i)}) << quoted.toStdString();
    }
}

TEST(FilterExpr, CaseMattersWhenTheOptionIsOff)
{
    // With case mattering, only "ab" starts with 'a', only row 2 is spelled 'nir', and "Ăbc" does
    // not start with 'ăb'.
    EXPECT_EQ(selected(QStringLiteral("articol like 'a%'"), false), "0");
    EXPECT_EQ(selected(QStringLiteral("tip_doc = 'nir'"), false), "2");
    EXPECT_EQ(selected(QStringLiteral("articol like 'ăb%'"), false), "");
}

TEST(FilterExpr, MalformedOrMismatchedTextsAreClearErrors)
{
    const char *texts[] = {"articol like", "articol = 'abc", "(tip_doc = 'a'", "= 3", "and", "tip_doc ! 'x'",
                           "articol like 3", "tip_doc = 'a' or", "[articol = 'a'", "1 +",
                           "data_doc = 'not a date'", "nosuchfield = 1", "cant = 'x'", "articol", "are_scanari = 'maybe'"};
    const Table t = sampleTable();
    // The test requires both 100000-deep nestings, of parentheses and of 'not', to end in an Error
    // like any malformed text.
    const std::string deep = std::string(100000, '(') + "scv = 1" + std::string(100000, ')');
    const std::string nots = [] { std::string s; for (int i = 0; i < 100000; ++i) s += "not "; return s + "are_scanari"; }();
    std::vector<const char *> all(std::begin(texts), std::end(texts));
    all.push_back(deep.c_str());
    all.push_back(nots.c_str());
    for (const char *text : all) {
        try {
            // Binding is part of each attempt, since an unknown field or a mismatched kind is
            // caught only against the fields.
            FilterExpr::parse(QString::fromUtf8(text)).bind(t.fields(), true);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Error &e) {
            EXPECT_FALSE(e.message().isEmpty()) << text;
        }
    }
}

TEST(FilterExpr, ErrorQuotesTheTextAsTyped)
{
    try {
        // The message must keep %1 and %2 as typed, with no placeholder filled in.
        FilterExpr::parse(QStringLiteral("articol like '%1 %2"));
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("articol like '%1 %2"))) << e.message().toStdString();
    }
}

TEST(FilterExpr, UnknownFieldIsReportedEvenOverNoRows)
{
    // The table has no rows, yet binding to its fields still rejects the unknown name.
    const Table empty({textField("articol", 200)});
    EXPECT_THROW(FilterExpr::parse(QStringLiteral("nosuch = 1")).bind(empty.fields(), true), Error);
}

TEST(DataSetFilter, AnOpenDataSetWithNoRowsRefusesAFilterItsFieldsCannotTake)
{
    Rows ds;
    ds.setRows(Table(sampleTable().fields()));
    ds.setFilterCaseInsensitive(true);
    ds.setFiltered(true);
    // This accepted filter is the one that each refused filter below must leave in place.
    ds.setFilter(QStringLiteral("articol like 'a%'"));
    struct Case {
        const char *filter;
        const char *message;
    };
    const Case refused[] = {
        {"nosuch = 1", "Field 'nosuch' not found"},
        {"cant = 'x'", "Filter: 'x' cannot be compared with the float field 'cant'"},
        {"'2021-09-30' < data_doc or data_doc = True", "Filter: True cannot be compared with the date field 'data_doc'"},
        {"not articol", "Filter: the field 'articol' is not a Boolean"},
        {"3", "Filter: '3' is not a condition"},
    };
    for (const Case &c : refused) {
        try {
            ds.setFilter(QString::fromUtf8(c.filter));
            ADD_FAILURE() << "accepted: " << c.filter;
        } catch (const Error &e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
        EXPECT_EQ(ds.filter(), QStringLiteral("articol like 'a%'"));
    }
    // The filter bound to no rows filters the rows read next.
    ds.setRows(sampleTable());
    EXPECT_EQ(shown(ds), "01");
}

TEST(DataSetFilter, BoundAgainWhenTheFieldsTheCaseOptionOrTheLocaleChange)
{
    // DataSet binds with the default locale, so the test sets it here and changes it below. The
    // last line restores the system locale.
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    Rows ds;
    ds.setRows(sampleTable());
    ds.setFilter(QStringLiteral("articol like 'a%' or data_doc = '01.10.2021'"));
    ds.setFilterCaseInsensitive(true);
    ds.setFiltered(true);
    // The like matches rows 0 and 1, and the date matches row 2.
    EXPECT_EQ(shown(ds), "012");
    ds.setFilterCaseInsensitive(false);
    // With case mattering, "Abc" drops out and rows 0 and 2 remain.
    EXPECT_EQ(shown(ds), "02");
    ds.setRows(reversed(sampleTable()));
    // The filter is bound again by field name, so reversed columns give the same rows.
    EXPECT_EQ(shown(ds), "02");

    // Fields that cannot take the filter leave the rows as they were.
    EXPECT_THROW(ds.setRows(Table({field("scv", FieldKind::Integer)})), Error);
    EXPECT_EQ(shown(ds), "02");
    // Nor can a locale that reads no such day.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    try {
        ds.setRows(sampleTable());
        ADD_FAILURE() << "the day was read in another locale";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Filter: '01.10.2021' cannot be compared with the date field 'data_doc'"));
    }
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    // Once the Romanian locale is back, the rows are still 0 and 2, the same as before the refused
    // setRows.
    EXPECT_EQ(shown(ds), "02");

    // A record appended while the filter changes is among the rows it filters.
    ds.append();
    ds.setValue(QStringLiteral("articol"), QStringLiteral("Apa"));
    ds.setFilter(QStringLiteral("articol like 'A%'"));
    EXPECT_EQ(shown(ds), "15");
    QLocale::setDefault(QLocale::system());
}
