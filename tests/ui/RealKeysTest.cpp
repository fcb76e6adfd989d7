// A day at the keyboard, the keys typed through the X server (Xvfb, XTest
// through xdotool): Enter, Tab, the shortcuts, Esc and digits in dates.
#include "support/XInput.h"
#include "documents/BrowserUnderLock.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui_u_wVeziScanari.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

#include <QApplication>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>

using namespace wms;

namespace {

void key(const char *keys) { xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}); }

void type(const char *text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QString::fromLatin1(text)}); }

void clickRow(QTableView *grid, int row)
{
    const QModelIndex cell = grid->model()->index(row, 1);
    grid->scrollTo(cell);
    clickAt(grid->viewport(), grid->visualRect(cell).center());
}

bool activeSoon(QWidget *window) { return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 3000); }

class RealKeysTest : public BrowserUnderLock {
protected:
    RealKeysTest()
    {
        testServices().clear();
        browser.show();
        browser.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&browser));
        search(QDate(2024, 5, 8));
    }
    ~RealKeysTest() override
    {
        for (QWidget *w : std::initializer_list<QWidget *>{&filter, &exporter, &viewer, &analysis})
            w->hide();
    }
};

} // namespace

// Enter presses the button that has the focus, in the browser as in the
// analysis, and runs the analysis's search from either of its dates.
TEST_F(RealKeysTest, EnterPressesTheFocusedButtonAndSearchesFromTheDates)
{
    ASSERT_GT(browser.dsDoc.recordCount(), 0);
    form.DateEdit1->setDate(QDate(2030, 1, 1));
    form.Button1->setFocus();
    key("Return");
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.dsDoc.recordCount() == 0; }, 3000)) << "Cauta";

    form.DateEdit1->setDate(QDate(2024, 5, 8));
    form.DateEdit1->setFocus();
    key("Return");
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.dsDoc.recordCount() > 0; }, 3000)) << "from the date";

    form.ButtonFilter->setFocus();
    key("KP_Enter");
    EXPECT_TRUE(activeSoon(&filter)) << "Filter";
    filter.hide();

    QTest::mouseClick(form.ButtonAnalizaLivrari, Qt::LeftButton);
    ASSERT_TRUE(activeSoon(&analysis));
    auto &a = analysis.form();
    for (QDateEdit *date : {a.DateEditDataIncep, a.DateEditDataSf}) {
        SCOPED_TRACE(date->objectName().toStdString());
        analysis.dsAnalizaLivrari.close();
        date->setFocus();
        key("Return");
        EXPECT_TRUE(QTest::qWaitFor([&] { return analysis.dsAnalizaLivrari.isOpen(); }, 3000));
    }
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// Tab and Shift+Tab go on to the other controls; the arrows stay in the
// grid and move the current document.
TEST_F(RealKeysTest, TabLeavesTheGridAndTheArrowsMoveInIt)
{
    ASSERT_GT(browser.dsDoc.recordCount(), 2);
    clickRow(form.Grid1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Grid1->hasFocus(); }));
    key("Down");
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.dsDoc.recNo() == 1; }));
    for (const char *keys : {"Tab", "shift+Tab"}) {
        SCOPED_TRACE(keys);
        form.Grid1->setFocus();
        key(keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Grid1->hasFocus(); }));
        EXPECT_EQ(browser.dsDoc.recNo(), 1);
    }
}

// F5 searches again, Ctrl+F opens the filter of the grid, Ctrl+P prints the
// picking list; Esc closes the filter, the export window, the viewer and the analysis.
TEST_F(RealKeysTest, ShortcutsAndEsc)
{
    form.DateEdit1->setDate(QDate(2030, 1, 1));
    form.Grid1->setFocus();
    key("F5");
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.dsDoc.recordCount() == 0; }, 3000)) << "F5";
    search(QDate(2024, 5, 8));

    key("ctrl+f");
    ASSERT_TRUE(activeSoon(&filter)) << "Ctrl+F";
    key("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return filter.isHidden(); })) << "Esc on the filter";

    browser.activateWindow(); // what a window manager does once the filter is gone
    ASSERT_TRUE(activeSoon(&browser));
    for (int row = 0; row < browser.dsDoc.recordCount(); ++row)
        if (browser.dsDoc.valueAt(row, browser.dsDoc.fieldIndex(QStringLiteral("tip_doc"))).toString()
            == QLatin1String("AVZ")) {
            browser.dsDoc.moveTo(row);
            break;
        }
    key("ctrl+p");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !testServices().openedFiles.isEmpty(); }, 5000)) << "Ctrl+P";
    EXPECT_EQ(testServices().openedFiles.value(0), QStringLiteral("rap_gestionar.html"));

    QTest::mouseClick(form.ButtonVeziScanari, Qt::LeftButton);
    ASSERT_TRUE(activeSoon(&viewer));
    viewer.form().Grid2->setFocus(); // the scans: their own filter
    key("ctrl+f");
    ASSERT_TRUE(activeSoon(&filter)) << "Ctrl+F in the viewer";
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("Filtru - Scanari articole"));
    key("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return filter.isHidden(); }));
    viewer.activateWindow();
    ASSERT_TRUE(activeSoon(&viewer));
    key("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.isHidden(); })) << "Esc on the viewer";
    browser.activateWindow();
    ASSERT_TRUE(activeSoon(&browser));

    QTest::mouseClick(form.ButtonAnalizaLivrari, Qt::LeftButton);
    ASSERT_TRUE(activeSoon(&analysis));
    key("F5");
    EXPECT_TRUE(QTest::qWaitFor([&] { return analysis.dsAnalizaLivrari.isOpen(); }, 3000)) << "F5 in the analysis";
    QTest::mouseClick(analysis.form().ButtonExport, Qt::LeftButton);
    ASSERT_TRUE(activeSoon(&exporter));
    key("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return exporter.isHidden(); })) << "Esc on the export window";
    analysis.activateWindow();
    ASSERT_TRUE(activeSoon(&analysis));
    key("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return analysis.isHidden(); })) << "Esc on the analysis";
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// Digits typed into a date set the day, month and year as typed: after a
// click on the day, or with the whole date selected by Tab.
TEST_F(RealKeysTest, DigitsTypedIntoADateSetItAsTyped)
{
    QDateEdit *date = form.DateEdit1;
    date->setDate(QDate(2024, 5, 8));
    clickAt(date, QPoint(8, date->height() / 2)); // on the day
    type("13");
    EXPECT_TRUE(QTest::qWaitFor([&] { return date->date() == QDate(2024, 5, 13); })) << date->text().toStdString();

    form.Button1->setFocus();
    key("shift+Tab");
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }));
    type("01042024");
    EXPECT_TRUE(QTest::qWaitFor([&] { return date->date() == QDate(2024, 4, 1); })) << date->text().toStdString();
}

// The grid that takes the arrows shows its selection otherwise than the one
// that does not.
TEST_F(RealKeysTest, TheFocusedGridsSelectionLooksDifferent)
{
    ASSERT_TRUE(linesRead());
    ASSERT_GT(browser.dsDocPoz.recordCount(), 0);
    const auto highlight = [](QTableView *grid) { return grid->palette().color(QPalette::Active, QPalette::Highlight); };
    clickRow(form.Grid3, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Grid3->hasFocus(); }));
    const QColor focused = highlight(form.Grid3), unfocused = highlight(form.Grid1);
    EXPECT_NE(focused, unfocused);
    clickRow(form.Grid1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Grid1->hasFocus(); }));
    EXPECT_EQ(highlight(form.Grid1), focused);
    EXPECT_EQ(highlight(form.Grid3), unfocused);
}
