/*
 * Checks, through a real QTableView, how GridLink ties a grid to a data set: an in-memory
 * MemTable, or a ResultSet read from a scratch database. The model the link exposes is run through
 * QAbstractItemModelTester while filters, closes, edits and sorts change the rows under it. Other
 * cases drive the grid with simulated mouse and key events. They check that the current record,
 * column widths, selection, scroll position, clipboard text and row-count text follow. Errors from
 * the data set are read back from testServices(), which a case clears before counting them.
 */
#include "data/dataset/MemTable.h"
#include "data/pg/ResultSet.h"
#include "support/TestDb.h"
#include "support/TestServices.h"
#include "ui/GridLink.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

namespace {

class GridLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded, not appended: "are_scanari" is read-only for edits.
        table.fromJson(R"({"fields":[{"name":"articol","kind":"text"},{"name":"are_scanari","kind":"boolean"},
            {"name":"cant","kind":"float"}],
            "rows":[{"articol":"Apa","are_scanari":true,"cant":2},{"articol":"Branza","are_scanari":false,"cant":3.5},
                    {"articol":"Cozonac","are_scanari":true,"cant":1},{"articol":"Lapte","are_scanari":false,"cant":0}]})");
    }

    MemTable table{{textField("articol", 200), field("are_scanari", FieldKind::Boolean, false, true),
                    field("cant", FieldKind::Float)}};
    QTableView grid;
    // Each entry is field, title and width, with an empty title falling back to the field name.
    // The fourth value false leaves a column open to edits, but the first test shows a read-only
    // field still wins over it.
    GridLink link{&grid, &table,
                  {{"articol", {}, 300}, {"are_scanari", QStringLiteral("Scanat"), -1, false}, {"cant", {}, 80}}};
};

} // namespace

TEST_F(GridLinkTest, ModelObeysTheItemModelContractThroughFilterAndEdits)
{
    // Fatal mode stops at the first breach of the model contract. The tester stays attached, so it
    // also checks the changes made by the later filter and close.
    QAbstractItemModelTester tester(link.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(link.model()->rowCount(), 4);
    EXPECT_EQ(link.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("articol"));
    EXPECT_EQ(link.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Scanat"));
    // Boolean fields are shown as check boxes: Branza's false reads back as Qt::Unchecked through
    // CheckStateRole.
    EXPECT_EQ(link.model()->data(link.model()->index(1, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(grid.columnWidth(0), 300);
    // No cell edits data: the "Scanat" column is open but its field is read-only.
    EXPECT_FALSE(link.model()->flags(link.model()->index(0, 1)) & Qt::ItemIsEditable);

    // With the filter applied only Apa and Cozonac pass, so model row 1 is Cozonac, not Branza.
    table.setFilter(QStringLiteral("are_scanari = True"));
    table.setFiltered(true);
    EXPECT_EQ(link.model()->rowCount(), 2);
    EXPECT_EQ(link.model()->data(link.model()->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Cozonac"));
    // Closing the table must leave the model with no rows, not stale ones.
    table.close();
    EXPECT_EQ(link.model()->rowCount(), 0);
}

TEST_F(GridLinkTest, GridRowAndCurrentRecordFollowEachOther)
{
    grid.show();
    // Moving the record in the data set moves the grid's current index; the next steps check the
    // other direction with a click and a key.
    table.moveTo(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);

    const QRect cell = grid.visualRect(link.model()->index(1, 0));
    // Clicking model row 1 makes Branza the current record; Key_Down then advances it to record 2.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(table.recNo(), 1);
    EXPECT_EQ(table.value(QStringLiteral("articol")).toString(), QStringLiteral("Branza"));

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(table.recNo(), 2);
}

TEST_F(GridLinkTest, ColumnsHideAndShowByPosition)
{
    // Columns are addressed by their position in the link's list, and hiding one also hides the
    // view's column.
    link.hideColumn(2);
    EXPECT_FALSE(link.isColumnVisible(2));
    EXPECT_TRUE(grid.isColumnHidden(2));
    link.showColumn(2);
    EXPECT_TRUE(link.isColumnVisible(2));
    EXPECT_EQ(link.column(2).field, QStringLiteral("cant")); // hidden or not, the column stays listed
}

TEST_F(GridLinkTest, CopyGivesTheSelectedRowsAsTheGridShowsThem)
{
    grid.show();
    link.hideColumn(2);
    // With "cant" hidden and "Scanat" dragged before "articol", the copied text must follow the
    // visual order and leave the hidden column out.
    grid.horizontalHeader()->moveSection(1, 0); // "Scanat" first, as the user dragged it
    const auto rowCenter = [&](int row) { return grid.visualRect(link.model()->index(row, 0)).center(); };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowCenter(0));
    // Control-click adds row 2 to row 0 instead of replacing it, so Apa and Cozonac are copied: a
    // header line, then one tab-separated line per row, booleans as True.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(2));
    EXPECT_EQ(table.recNo(), 2); // the last row clicked is the current record
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Scanat\tarticol\nTrue\tApa\nTrue\tCozonac\n"));
}

TEST_F(GridLinkTest, FirstRowsWidenTheirColumnsButNeverNarrowThem)
{
    MemTable wide{{textField("cod", 200), field("data_doc", FieldKind::Date), textField("x", 5)}};
    QTableView view;
    // The designed widths 40 and 20 are narrower than the contents, while "x" has 300 and a long
    // title over one-character text.
    GridLink wideLink(&view, &wide, {{"cod", {}, 40}, {"data_doc", {}, 20}, {"x", QStringLiteral("a rather long title"), 300}});
    // The rows arrive after the link exists, so the first fill widens columns 0 and 1 past their
    // text, and column 2 keeps 300.
    wide.fromJson(R"({"fields":[{"name":"cod","kind":"text"},{"name":"data_doc","kind":"date"},{"name":"x","kind":"text"}],
        "rows":[{"cod":"5941234000123456789","data_doc":"2024-12-19","x":"a"}]})");
    const QFontMetrics metrics(view.font());
    EXPECT_GT(view.columnWidth(0), metrics.horizontalAdvance(QStringLiteral("5941234000123456789")));
    EXPECT_GT(view.columnWidth(1), metrics.horizontalAdvance(wide.displayText(0, 1)));
    EXPECT_EQ(view.columnWidth(2), 300); // the designed width is the least
    // The user's own width stays on the next fill; no narrower than the
    // header lets a user drag it (Windows' style has a wider least).
    const int own = std::max(30, view.horizontalHeader()->minimumSectionSize());
    // A width the user set must survive a reload whose code is longer still. The least width taken
    // is 30 or the header's minimum, whichever is larger.
    view.setColumnWidth(0, own);
    wide.fromJson(R"({"fields":[{"name":"cod","kind":"text"},{"name":"data_doc","kind":"date"},{"name":"x","kind":"text"}],
        "rows":[{"cod":"59412340001234567890000","data_doc":"2024-12-19","x":"a"}]})");
    EXPECT_EQ(view.columnWidth(0), own);
}

// A refresh nobody asked for (new scans) keeps the rows the user selected
// selected, told apart by every key field wherever they moved to, with their
// repeats; the scroll stays where it was.
TEST(GridKeepView, SelectedRowsStaySelectedByTheirKeyAcrossARefresh)
{
    MemTable table{{textField("articol", 20), field("lot", FieldKind::Integer), textField("fill", 5)}};
    QTableView grid;
    GridLink link{&grid, &table, {{"articol"}, {"lot"}, {"fill"}}};
    grid.resize(300, 200);
    grid.show();
    // Builds the JSON from "articol/lot" strings: "C/" gives a null lot, and "fill" is left out of
    // every row.
    const auto load = [&](const QStringList &rows) { // "articol/lot", an empty lot for none
        QString json = QStringLiteral(R"({"fields":[{"name":"articol","kind":"text"},{"name":"lot","kind":"integer"},)"
                                      R"({"name":"fill","kind":"text"}],"rows":[)");
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QString lot = rows[r].section(QLatin1Char('/'), 1);
            json += QStringLiteral(R"(%1{"articol":"%2","lot":%3})")
                        .arg(r ? QStringLiteral(",") : QString(), rows[r].section(QLatin1Char('/'), 0, 0),
                             lot.isEmpty() ? QStringLiteral("null") : lot);
        }
        table.fromJson((json + QStringLiteral("]}")).toUtf8());
    };
    // Lists the model rows that are wholly selected, space-separated, for example "0 2 4 6".
    const auto selected = [&] {
        QStringList rows;
        for (int row = 0; row < link.model()->rowCount(); ++row)
            if (grid.selectionModel()->isRowSelected(row, {}))
                rows << QString::number(row);
        return rows.join(QLatin1Char(' '));
    };
    // Rows 1 to 3 get selected: B/2, C with a null lot, and D/3. The 60 Z rows make the content
    // taller than the 200 pixel grid, so scroll value 5 is reachable.
    QStringList before{QStringLiteral("B/1"), QStringLiteral("B/2"), QStringLiteral("C/"), QStringLiteral("D/3")};
    for (int i = 0; i < 60; ++i) // enough to scroll
        before << QStringLiteral("Z/%1").arg(i);
    load(before);
    grid.selectionModel()->select(QItemSelection(link.model()->index(1, 0), link.model()->index(3, 0)),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid.verticalScrollBar()->setValue(5);

    QStringList after{QStringLiteral("D/3"), QStringLiteral("E/1"), QStringLiteral("C/"), QStringLiteral("B/1"),
                      QStringLiteral("B/2"), QStringLiteral("C/0"), QStringLiteral("D/3")};
    after += before.mid(4);
    // The reload runs inside keepViewAcross with the key fields articol and lot. A row counts as
    // the same only if both keys match, and a null lot matches only a null lot.
    link.keepViewAcross({QStringLiteral("articol"), QStringLiteral("lot")}, [&] { load(after); });
    // D/3 twice, C with no lot (not C/0), B/2 (not B/1)
    EXPECT_EQ(selected(), QStringLiteral("0 2 4 6"));
    EXPECT_EQ(grid.verticalScrollBar()->value(), 5);

    // When no selected key is left, nothing is selected rather than whatever row now holds that
    // position.
    link.keepViewAcross({QStringLiteral("articol"), QStringLiteral("lot")}, [&] { load({QStringLiteral("A/1")}); });
    EXPECT_EQ(selected(), QString()); // none of them is left
}

TEST(GridEdit, PostThatFailsIsUndoneAndTheGridStaysUsable)
{
    ScratchDatabase db;
    db.exec(QStringLiteral("create table qty (id int primary key, cant float check (cant >= 0));"
                           "insert into qty values (1, 5), (2, 7)"));
    ResultSet rs(&db.connection(), QStringLiteral("select id, cant from qty order by id"));
    // Posted edits go to table qty, with rows found by id.
    rs.setUpdatingTable(QStringLiteral("qty"), {QStringLiteral("id")});
    rs.open();
    QTableView grid;
    // "cant" gets the fourth value false so its cells take edits; "id" stays as the default.
    GridLink link(&grid, &rs, {{"id", {}, 60}, {"cant", {}, 80, false}});
    QAbstractItemModelTester tester(link.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.show();
    testServices().clear();

    // Typed into the cell and confirmed with Enter, as the user edits.
    const auto type = [&](int row, const QString &text) {
        const QModelIndex cell = link.model()->index(row, 1);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        // The open editor holds the focus, so the viewport's focus widget is that editor; the
        // typed text goes to its inner QLineEdit.
        QWidget *editor = grid.viewport()->focusWidget();
        ASSERT_NE(editor, nullptr);
        auto *line = editor->findChild<QLineEdit *>(); // the number editor's own line
        ASSERT_NE(line, nullptr);
        // Selecting all makes the typed text replace the old value instead of adding to it.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the editor's data once back in the loop
    };
    // A value of -3 breaks the check constraint. The error must name qty_cant_check, the set must
    // be back in Browse, and the cell must show 5 again in the current locale.
    type(0, QStringLiteral("-3")); // the server refuses it
    ASSERT_EQ(testServices().errors.size(), 1);
    EXPECT_TRUE(testServices().errors[0].contains(QLatin1String("qty_cant_check"))) << testServices().errors[0].toStdString();
    EXPECT_EQ(rs.state(), DataSet::State::Browse);
    EXPECT_EQ(rs.value(QStringLiteral("cant")).toDouble(), 5);
    EXPECT_EQ(link.model()->data(link.model()->index(0, 1), Qt::DisplayRole).toString(), QLocale().toString(5.0));

    // After the refused post, editing row 1 to 9 reaches the table: still one error, and the
    // stored values read 5,9.
    type(1, QStringLiteral("9")); // the next edit lands
    EXPECT_EQ(testServices().errors.size(), 1);
    EXPECT_EQ(db.exec(QStringLiteral("select string_agg(cant::text, ',' order by id) from qty")), QStringLiteral("5,9"));
}

TEST(GridSort, HeaderClicksSortTheRealGridAndAFreshSearchStartsFromTheQuery)
{
    ScratchDatabase db;
    db.exec(QStringLiteral("create table art (id int primary key, nume text, cant float, zi date);"
                           "insert into art values (1, 'tara', 10, '2024-05-10'), (2, 'Țară', null, '2023-01-02'),"
                           " (3, 'sac', 9, null), (4, 'șase', 100, '2024-01-01'), (5, 'ăla', -2.5, '2024-05-09'),"
                           " (6, 'ala', 9, '2022-12-31'), (7, null, 1, '2024-05-11')"));
    // The previous default locale is kept and restored at the end, because this test sorts text
    // under the Romanian default set next.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    ResultSet rs(&db.connection(), QStringLiteral("select id, nume, cant, zi from art order by id"));
    rs.open();
    QTableView grid;
    GridLink link(&grid, &rs, {{"id", {}, 40}, {"nume", {}, 80}, {"cant", {}, 60}, {"zi", {}, 90}});
    QAbstractItemModelTester tester(link.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.show();
    // Reads the ResultSet's own rows in order, so the data set itself must be sorted, not only the
    // view.
    const auto ids = [&] {
        QStringList out;
        for (int row = 0; row < rs.recordCount(); ++row)
            out << rs.valueAt(row, 0).toString();
        return out.join(QLatin1Char(' '));
    };
    const auto clickHeader = [&](int column) {
        QHeaderView *header = grid.horizontalHeader();
        // Clicks the middle of the column's header section, in the header viewport's coordinates.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // Record 3 is id 4. After every sort the current record must still be id 4, and the grid's
    // current row must equal recNo wherever that row lands.
    rs.moveTo(3); // "șase"
    struct Step {
        int column;
        const char *ids;
        Qt::SortOrder indicator;
    };
    // By date: the null (3), then 2022-12-31 (6), 2023-01-02 (2), 2024-01-01 (4), 2024-05-09 (5),
    // 2024-05-10 (1), 2024-05-11 (7). By cant, ids 3 and 6 both hold 9 and keep the order of the
    // previous sort.
    for (const Step &step : {Step{1, "7 6 5 3 4 1 2", Qt::AscendingOrder},  // no value first, ă after a, ș after s, Ț after t
                             Step{1, "2 1 4 3 5 6 7", Qt::DescendingOrder}, // the second click turns it round
                             Step{2, "2 5 7 3 6 1 4", Qt::AscendingOrder},  // numbers as numbers, ties in their order
                             Step{3, "3 6 2 4 5 1 7", Qt::AscendingOrder}}) {
        clickHeader(step.column);
        EXPECT_EQ(ids(), QString::fromUtf8(step.ids)) << step.column;
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), step.column);
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), step.indicator);
        EXPECT_EQ(rs.value(QStringLiteral("id")).toInt(), 4) << "the current record stays on its row";
        EXPECT_EQ(grid.currentIndex().row(), rs.recNo());
    }
    rs.setFilter(QStringLiteral("cant > 0"));
    rs.setFiltered(true);
    // Rows 2 (null) and 5 (-2.5) fail cant > 0; the rest keep the date order.
    EXPECT_EQ(ids(), QStringLiteral("3 6 4 1 7")); // still by date
    db.exec(QStringLiteral("insert into art values (8, 'nou', 5, '2023-06-01')"));
    rs.refresh(); // a refresh keeps the order
    // Row 8, dated 2023-06-01, lands between 6 and 4, because a plain refresh keeps the date sort.
    EXPECT_EQ(ids(), QStringLiteral("3 6 8 4 1 7"));
    rs.refresh(DataSet::Sort::Reset); // a new search: the query's order
    // Sort::Reset returns to the query's order by id and clears the header's sort indicator to -1.
    EXPECT_EQ(ids(), QStringLiteral("1 3 4 6 7 8"));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), -1);
    QLocale::setDefault(before);
}

// The count a status line shows: all rows, or those a filter passes of all,
// in Romanian digit groups; nothing while the rows are not read.
TEST(GridRowCount, SaysHowManyRowsTheGridShows)
{
    MemTable table{{textField("nr_doc", 20)}};
    QTableView grid;
    GridLink link{&grid, &table, {{"nr_doc"}}};
    int told = 0;
    // Counts rowsShownChanged signals; each case resets the count and expects at least one signal
    // after its load and filter.
    QObject::connect(&link, &GridLink::rowsShownChanged, [&] { ++told; });
    const auto count = [&] { return link.rowCountText(QStringLiteral("document"), QStringLiteral("documente")); };
    // Before any load the rows are not read, so the text is empty.
    EXPECT_EQ(count(), QString());

    const auto load = [&](int rows) {
        QString json = QStringLiteral(R"({"fields":[{"name":"nr_doc","kind":"text"}],"rows":[)");
        for (int r = 0; r < rows; ++r)
            json += QStringLiteral(R"(%1{"nr_doc":"%2"})").arg(r ? QStringLiteral(",") : QString()).arg(r);
        table.fromJson((json + QStringLiteral("]}")).toUtf8());
    };
    struct Case {
        int rows;
        const char *filter;
        const char *text;
    };
    // One row takes the singular, and zero or more than one the plural. A filtered set reads
    // "shown din total", with 2034 grouped as 2.034. The like '1_' filter passes "10" to "19", so
    // ten rows. The last case turns the filter off with an empty text.
    for (const Case &c : {Case{1, "", "1 document"}, Case{0, "", "0 documente"}, Case{2034, "", "2.034 documente"},
                          Case{2034, "nr_doc like '1_'", "10 din 2.034"}, Case{2034, "nr_doc = 'x'", "0 din 2.034"},
                          Case{2034, "", "2.034 documente"}}) {
        SCOPED_TRACE(c.text);
        told = 0;
        load(c.rows);
        table.setFilter(QString::fromUtf8(c.filter));
        table.setFiltered(true);
        EXPECT_EQ(count(), QString::fromUtf8(c.text));
        EXPECT_GT(told, 0);
    }
}
