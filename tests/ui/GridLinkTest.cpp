#include "data/MemTable.h"
#include "ui/GridLink.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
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
    GridLink link{&grid, &table,
                  {{"articol", {}, 300}, {"are_scanari", QStringLiteral("Scanat"), -1, false}, {"cant", {}, 80}}};
};

} // namespace

TEST_F(GridLinkTest, ModelObeysTheItemModelContractThroughFilterAndEdits)
{
    QAbstractItemModelTester tester(link.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(link.model()->rowCount(), 4);
    EXPECT_EQ(link.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("articol"));
    EXPECT_EQ(link.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Scanat"));
    EXPECT_EQ(link.model()->data(link.model()->index(1, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(grid.columnWidth(0), 300);
    // No cell edits data: the "Scanat" column is open but its field is read-only.
    EXPECT_FALSE(link.model()->flags(link.model()->index(0, 1)) & Qt::ItemIsEditable);

    table.setFilter(QStringLiteral("are_scanari = True"));
    table.setFiltered(true);
    EXPECT_EQ(link.model()->rowCount(), 2);
    EXPECT_EQ(link.model()->data(link.model()->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Cozonac"));
    table.close();
    EXPECT_EQ(link.model()->rowCount(), 0);
}

TEST_F(GridLinkTest, GridRowAndCurrentRecordFollowEachOther)
{
    grid.show();
    table.moveTo(2);
    EXPECT_EQ(grid.currentIndex().row(), 2);

    const QRect cell = grid.visualRect(link.model()->index(1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(table.recNo(), 1);
    EXPECT_EQ(table.value(QStringLiteral("articol")).toString(), QStringLiteral("Branza"));

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(table.recNo(), 2);
}

TEST_F(GridLinkTest, ColumnsHideAndShowByPosition)
{
    link.hideColumn(2);
    EXPECT_FALSE(link.isColumnVisible(2));
    EXPECT_TRUE(grid.isColumnHidden(2));
    link.showColumn(2);
    EXPECT_TRUE(link.isColumnVisible(2));
    EXPECT_EQ(link.column(2).field, QStringLiteral("cant")); // hidden or not, the column stays listed
}
