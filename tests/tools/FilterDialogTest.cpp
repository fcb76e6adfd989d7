/*
 * Drives the one filter dialog from each window that opens it, the way a user does: the caller is
 * made active, its Filter button is clicked, then a column is picked and text typed or a button
 * clicked in the dialog. The checks then read what the dialog left in each caller's data set
 * (filter text, Filtered flag, the rows still shown) and in the labels. Several callers share one
 * dialog, so tests switch between them to check that each grid gets its own column, text and
 * filter back. Dates use the Romanian day.month.year form set in the constructor.
 */
#include "app/Program.h"
#include "config/Settings.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui_u_mFilterDs.h"
#include "ui_u_wDocumenteWMS.h"
#include "ui_u_wVeziScanari.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// The four callers of the one filter dialog, over a scratch company.
class FilterDialogTest : public ProgramFixture {
protected:
    FilterDialogTest() : ProgramFixture(QStringLiteral("tools/filter.sql"))
    {
        // Clears the recorded errors and messages, so each check below sees only this test's.
        testServices().clear();
        // Filter texts on dates are written in this locale: the day 30 September 2021 becomes
        // '30.09.2021'.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania)); // day.month.year
    }
    ~FilterDialogTest() override
    {
        // Puts back the system locale so later tests do not inherit day-first dates.
        QLocale::setDefault(QLocale::system());
        // The braced list needs one element type, hence the casts. Hiding the dialog and the
        // viewer keeps either from staying shown for the next test.
        for (QWidget *w : {static_cast<QWidget *>(&filter), static_cast<QWidget *>(&viewer)})
            w->hide();
    }


    // The user goes to a window: it becomes the active one.
    static void activate(QWidget *w)
    {
        QApplication::setActiveWindow(w);
        // Delivers the activation events before the next click, so that click lands in a window
        // already active.
        QCoreApplication::processEvents();
    }

    // Pressing a caller's Filter button, then working in the dialog.
    void pressFilter(QWidget *window, QPushButton *button)
    {
        // The caller goes first and the dialog after, as a user's focus would move between the two
        // windows.
        activate(window);
        QTest::mouseClick(button, Qt::LeftButton);
        activate(&filter);
    }

    // Lists the documents from 1 September 2021 on, the range the expected document numbers below
    // come from.
    void searchDocuments()
    {
        browser.form().DateEdit1->setDate(QDate(2021, 9, 1));
        QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
    }

    // Defaults to document AVZ_C 1 of 30 September 2021. The three properties must be set before
    // open() reads them.
    void showViewer(const char *nr = "1", const char *tip = "AVZ_C")
    {
        viewer.pDataDoc = QDate(2021, 9, 30);
        viewer.pTipDoc = QString::fromUtf8(tip);
        viewer.pNrDoc = QString::fromUtf8(nr);
        viewer.open();
    }

    // Picks a column in the list's drop-down, as a user would.
    void chooseColumn(const char *name)
    {
        // An ASSERT here only leaves this helper, not the calling test: the check that follows the
        // call runs all the same.
        QComboBox *combo = f.ComboBoxFilter;
        const int target = combo->findText(QString::fromUtf8(name));
        ASSERT_GE(target, 0) << name;
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        // Without the scroll, an item below the visible part of the list would have a rectangle
        // outside the viewport, and the click would miss it.
        list->scrollTo(list->model()->index(target, 0)); // as the wheel would, where the list shows fewer
        const QRect item = list->visualRect(list->model()->index(target, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        ASSERT_EQ(combo->currentIndex(), target) << name;
    }

    // One key event per character, so the dialog filters after each one as it would for a user.
    void type(const QString &text) { QTest::keyClicks(f.EditFilter, text); }

    // Takes the display text of the named field in each row the data set now shows, after its
    // filter and in its current order.
    static QStringList column(const DataSet &ds, const char *name)
    {
        QStringList out;
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.displayText(row, ds.fieldIndex(QLatin1String(name)));
        return out;
    }

    // Bound once, to the shared dialog's form, and used by every helper and test.
    Ui::TmFilterDs &f = filter.form();
};

} // namespace

// Each key joins the button's name, for some callers a layout's name, and the window's class, e.g.
// ButtonFilter, Layout1 and wDocumenteWMS.
TEST_F(FilterDialogTest, EachFilterButtonHasItsOwnChainKey)
{
    searchDocuments();
    pressFilter(&browser, browser.form().ButtonFilter);
    EXPECT_EQ(filter.newLant, QStringLiteral("ButtonFilterLayout1wDocumenteWMS"));
    showViewer();
    pressFilter(&viewer, viewer.form().ButtonFilter);
    EXPECT_EQ(filter.newLant, QStringLiteral("ButtonFilterwVeziScanari"));
    pressFilter(&viewer, viewer.form().ButtonFilterScan);
    EXPECT_EQ(filter.newLant, QStringLiteral("ButtonFilterScanwVeziScanari"));
    // The viewer is closed before the analysis window is used.
    viewer.reject();
    QTest::mouseClick(analysis.form().Button1, Qt::LeftButton);
    pressFilter(&analysis, analysis.form().ButtonFilter);
    EXPECT_EQ(filter.newLant, QStringLiteral("ButtonFilterLayout1wWmsXqAnalizaLivrari"));
    EXPECT_EQ(filter.FDMemTable1.recordCount(), 4);
}

TEST_F(FilterDialogTest, TypedTextFiltersAtEveryKeystroke)
{
    showViewer();
    pressFilter(&viewer, viewer.form().ButtonFilter);
    EXPECT_TRUE(f.GroupBox1->isEnabled());
    // The first time a grid is filtered, its first column is the one chosen.
    EXPECT_EQ(f.ComboBoxFilter->currentText(), QStringLiteral("articol")); // column 0 at first use
    EXPECT_EQ(viewer.form().LabelFilter->text(), TmFilterDs::noFilterText);

    type(QStringLiteral("a"));
    EXPECT_EQ(viewer.dsScanareStocDoc.filter(), QStringLiteral("articol like 'a%'"));
    EXPECT_TRUE(viewer.dsScanareStocDoc.filtered());
    // The letter a matches Abc and Apa whatever their case.
    EXPECT_EQ(column(viewer.dsScanareStocDoc, "articol"), QStringList({"Abc", "Apa"})); // no case
    type(QStringLiteral("b"));
    EXPECT_EQ(viewer.dsScanareStocDoc.filter(), QStringLiteral("articol like 'ab%'"));
    EXPECT_EQ(viewer.form().LabelFilter->text(), QStringLiteral("articol like 'ab%'"));
    EXPECT_EQ(f.LabelFilter1->text(), QStringLiteral("articol like 'ab%'"));
    EXPECT_EQ(column(viewer.dsScanareStocDoc, "articol"), QStringList({"Abc"}));

    // Two backspaces empty the text: the filter goes, Filtered is off, and all four rows show
    // again.
    QTest::keyClick(f.EditFilter, Qt::Key_Backspace);
    QTest::keyClick(f.EditFilter, Qt::Key_Backspace);
    EXPECT_TRUE(viewer.dsScanareStocDoc.filter().isEmpty());
    EXPECT_FALSE(viewer.dsScanareStocDoc.filtered());
    EXPECT_EQ(viewer.form().LabelFilter->text(), TmFilterDs::noFilterText);
    EXPECT_EQ(f.LabelFilter1->text(), TmFilterDs::noFilterText);
    EXPECT_EQ(viewer.dsScanareStocDoc.recordCount(), 4);

    type(QStringLiteral("O'B"));
    // The typed quote is doubled inside the literal, so O'B becomes 'O''B%' and still matches
    // O'Brien.
    EXPECT_EQ(viewer.dsScanareStocDoc.filter(), QStringLiteral("articol like 'O''B%'"));
    EXPECT_EQ(column(viewer.dsScanareStocDoc, "articol"), QStringList({"O'Brien"}));
    viewer.reject();
}

TEST_F(FilterDialogTest, ButtonsAndThePickerBuildTheirFilterTexts)
{
    searchDocuments();
    // The date editor starts from the current row's day, here 30 September 2021.
    browser.dsDoc.moveTo(1); // BT 2, of 30 September 2021
    pressFilter(&browser, browser.form().ButtonFilter);
    EXPECT_EQ(f.ComboBoxFilter->itemText(3), QStringLiteral("are_scanari")); // the member name, not "Scanat"
    EXPECT_TRUE(f.DateEditFilter->isVisible()); // column 0 is the date data_doc
    EXPECT_EQ(f.DateEditFilter->date(), QDate(2021, 9, 30));

    chooseColumn("are_scanari");
    EXPECT_TRUE(f.ButtonTrue->isVisible() && f.ButtonFalse->isVisible());
    EXPECT_FALSE(f.EditFilter->isVisible() || f.DateEditFilter->isVisible());
    QTest::mouseClick(f.ButtonTrue, Qt::LeftButton);
    EXPECT_EQ(browser.dsDoc.filter(), QStringLiteral("are_scanari = True"));
    EXPECT_EQ(column(browser.dsDoc, "nr_doc"), QStringList({"1"}));
    EXPECT_EQ(browser.form().LabelFilterF->text(), QStringLiteral("are_scanari = True"));
    QTest::mouseClick(f.ButtonFalse, Qt::LeftButton);
    EXPECT_EQ(browser.dsDoc.filter(), QStringLiteral("are_scanari = False"));
    EXPECT_EQ(column(browser.dsDoc, "nr_doc"), QStringList({"4", "2", "3"}));

    chooseColumn("data_listare");
    QTest::mouseClick(f.ButtonIsNull, Qt::LeftButton);
    // Is Null writes "= Null"; Is Not Null puts "not" before the same text.
    EXPECT_EQ(browser.dsDoc.filter(), QStringLiteral("data_listare = Null"));
    EXPECT_EQ(column(browser.dsDoc, "nr_doc"), QStringList({"2", "3"}));
    QTest::mouseClick(f.ButtonIsNotNull, Qt::LeftButton);
    EXPECT_EQ(browser.dsDoc.filter(), QStringLiteral("not data_listare = Null"));
    EXPECT_EQ(column(browser.dsDoc, "nr_doc"), QStringList({"4", "1"}));

    // The picker closed without changing the day filters on that day.
    chooseColumn("data_doc");
    // With the filter off and the first row current, picking another column and then data_doc
    // again makes the editor take that row's day, 1 October 2021.
    browser.dsDoc.setFiltered(false);
    browser.dsDoc.first();
    chooseColumn("tip_doc");
    chooseColumn("data_doc");
    ASSERT_EQ(f.DateEditFilter->date(), QDate(2021, 10, 1));
    // Setting 30 September filters at once: the Escape below must leave that filter as it is.
    f.DateEditFilter->setDate(QDate(2021, 9, 30));
    // The drop-down arrow opens the picker; Escape closes it with the day unchanged.
    QTest::mouseClick(f.DateEditFilter, Qt::LeftButton, {},
                      QPoint(f.DateEditFilter->width() - 6, f.DateEditFilter->height() / 2));
    ASSERT_TRUE(f.DateEditFilter->calendarWidget()->isVisible());
    QTest::keyClick(f.DateEditFilter->calendarWidget(), Qt::Key_Escape);
    EXPECT_FALSE(f.DateEditFilter->calendarWidget()->isVisible());
    EXPECT_EQ(browser.dsDoc.filter(), QStringLiteral("data_doc = '30.09.2021'"));
    EXPECT_TRUE(browser.dsDoc.filtered());
    EXPECT_EQ(column(browser.dsDoc, "nr_doc"), QStringList({"1", "2"}));

    // Clearing removes the filter text and Filtered alike, and both labels go back to the
    // no-filter text.
    QTest::mouseClick(f.ButtonFilterClear, Qt::LeftButton);
    EXPECT_FALSE(browser.dsDoc.filtered());
    EXPECT_TRUE(browser.dsDoc.filter().isEmpty());
    EXPECT_EQ(browser.form().LabelFilterF->text(), TmFilterDs::noFilterText);
    EXPECT_EQ(f.LabelFilter1->text(), TmFilterDs::noFilterText);
}

// Grid A is the analysis window, grid B the document browser; each keeps its column, typed text
// and filter while the other is used.
TEST_F(FilterDialogTest, EachGridGetsItsOwnStateBack)
{
    analysis.form().DateEditDataIncep->setDate(QDate(2021, 9, 1));
    QTest::mouseClick(analysis.form().Button1, Qt::LeftButton);
    pressFilter(&analysis, analysis.form().ButtonFilter); // grid A
    type(QStringLiteral("l"));
    ASSERT_EQ(analysis.dsAnalizaLivrari.recordCount(), 1);

    searchDocuments();
    pressFilter(&browser, browser.form().ButtonFilter); // grid B, first use: column 0 is a date
    EXPECT_EQ(browser.form().LabelFilterF->text(), TmFilterDs::noFilterText);
    EXPECT_EQ(f.LabelFilter1->text(), QStringLiteral("articol like 'l%'")); // still A's
    EXPECT_EQ(analysis.dsAnalizaLivrari.recordCount(), 1);                 // A stays filtered
    chooseColumn("nr_doc"); // takes the edit, which still held A's text: emptied, B unfiltered
    type(QStringLiteral("3"));
    EXPECT_EQ(column(browser.dsDoc, "nr_doc"), QStringList({"3"}));

    // Coming back, the dialog refills the column, the text and its own label from A's state, not
    // from B's.
    pressFilter(&analysis, analysis.form().ButtonFilter); // back to A
    EXPECT_EQ(f.ComboBoxFilter->currentText(), QStringLiteral("articol"));
    EXPECT_EQ(f.EditFilter->text(), QStringLiteral("l"));
    EXPECT_EQ(f.LabelFilter1->text(), QStringLiteral("articol like 'l%'"));
    EXPECT_EQ(analysis.dsAnalizaLivrari.filter(), QStringLiteral("articol like 'l%'"));
    EXPECT_EQ(browser.dsDoc.recordCount(), 1); // B stays filtered too

    // The same key again leaves everything as it was.
    pressFilter(&analysis, analysis.form().ButtonFilter);
    EXPECT_EQ(f.EditFilter->text(), QStringLiteral("l"));
    EXPECT_EQ(f.ComboBoxFilter->currentText(), QStringLiteral("articol"));
}

// Both viewer grids are filtered, one on article and one on emitter; the filters and labels must
// survive showing another document, BT 2.
TEST_F(FilterDialogTest, ViewerFiltersHoldForTheNextDocument)
{
    showViewer();
    pressFilter(&viewer, viewer.form().ButtonFilter);
    type(QStringLiteral("l"));
    pressFilter(&viewer, viewer.form().ButtonFilterScan);
    chooseColumn("emitent");
    type(QStringLiteral("d"));
    EXPECT_EQ(column(viewer.dsDocPozMarfaTM, "id_tranz"), QStringList({"t3"}));
    EXPECT_EQ(column(viewer.dsScanareStocDoc, "articol"), QStringList({"Lapte"}));
    viewer.reject();

    showViewer("2", "BT");
    EXPECT_EQ(viewer.form().LabelFilter->text(), QStringLiteral("articol like 'l%'"));
    EXPECT_EQ(viewer.form().LabelFilterScan->text(), QStringLiteral("emitent like 'd%'"));
    EXPECT_EQ(column(viewer.dsScanareStocDoc, "articol"), QStringList({"Lapte"}));
    // BT 2 has no lines that pass emitent like 'd%'.
    EXPECT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 0);
    viewer.reject();
}

TEST_F(FilterDialogTest, ChangingColumnRemovesATypedFilterOnlyForTextColumns)
{
    searchDocuments();
    pressFilter(&browser, browser.form().ButtonFilter);
    chooseColumn("tip_doc");
    type(QStringLiteral("AV"));
    // AV matches three of the four documents.
    ASSERT_EQ(browser.dsDoc.recordCount(), 3);
    // Columns that use buttons or the date editor leave the typed filter alone; only a text
    // column, which takes the edit, empties it.
    chooseColumn("are_scanari"); // Boolean: the filter stays
    EXPECT_EQ(browser.dsDoc.filter(), QStringLiteral("tip_doc like 'AV%'"));
    chooseColumn("data_stoc"); // date-time: the filter stays
    EXPECT_TRUE(browser.dsDoc.filtered());
    chooseColumn("partener"); // takes the edit, which held text: the filter goes
    EXPECT_FALSE(browser.dsDoc.filtered());
    EXPECT_EQ(browser.dsDoc.recordCount(), 4);
    EXPECT_TRUE(f.EditFilter->text().isEmpty());

    // And a filter survives "Cauta".
    type(QStringLiteral("cl"));
    // Searching again reloads the documents, and the filter on partener is applied to the new
    // rows.
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
    EXPECT_EQ(column(browser.dsDoc, "nr_doc"), QStringList({"4", "1", "3"}));
    EXPECT_EQ(browser.form().LabelFilterF->text(), QStringLiteral("partener like 'cl%'"));
}

TEST_F(FilterDialogTest, ClosedResultSetDisablesTheGroupAndNoLabelUsesTheDialogsOwn)
{
    // The viewer's upper grid before its first showing: a closed result set.
    filter.showFor(QStringLiteral("Filtru - Articole document"), viewer.form().ButtonFilter,
                   viewer.LinkGridToDataSourceBindSourceDB12.get(), viewer.form().LabelFilter);
    activate(&filter);
    EXPECT_FALSE(f.GroupBox1->isEnabled());
    EXPECT_EQ(f.ComboBoxFilter->count(), 4); // the list is rebuilt all the same
    activate(&browser);
    // Once a document is shown and the button pressed, the same grid's result set is open and the
    // group is enabled again.
    showViewer("3");
    pressFilter(&viewer, viewer.form().ButtonFilter);
    EXPECT_TRUE(f.GroupBox1->isEnabled());
    viewer.reject();

    // A first search with the default dates, then a second over September and October 2021, the
    // range the filter below works on.
    QTest::mouseClick(analysis.form().Button1, Qt::LeftButton);
    analysis.form().DateEditDataIncep->setDate(QDate(2021, 9, 1));
    analysis.form().DateEditDataSf->setDate(QDate(2021, 10, 31));
    QTest::mouseClick(analysis.form().Button1, Qt::LeftButton);
    pressFilter(&analysis, analysis.form().ButtonFilter);
    // The analysis window passes no label of its own, so the dialog shows the filter on its own
    // LabelFilter1.
    EXPECT_EQ(filter.LabelFilter, f.LabelFilter1);
    chooseColumn("cod_bare");
    type(QStringLiteral("2"));
    EXPECT_EQ(f.LabelFilter1->text(), QStringLiteral("cod_bare like '2%'"));
    EXPECT_EQ(analysis.dsAnalizaLivrari.recordCount(), 1);
}

TEST_F(FilterDialogTest, MetaCharactersAndLongTextsFilterAsText)
{
    showViewer();
    pressFilter(&viewer, viewer.form().ButtonFilter);
    type(QStringLiteral("O'"));
    EXPECT_EQ(viewer.dsScanareStocDoc.filter(), QStringLiteral("articol like 'O''%'"));
    EXPECT_EQ(column(viewer.dsScanareStocDoc, "articol"), QStringList({"O'Brien"}));
    f.EditFilter->clear();
    // setText sends each whole text at once instead of key by key: a quote-and-paren text,
    // backslash and brackets, and 20000 quotes. None may raise an error, match a row, or leave the
    // label different from the filter text.
    for (const QString &text : {QStringLiteral("') or (1=1"), QStringLiteral("\\\"[]"), QString(20000, QLatin1Char('\''))}) {
        f.EditFilter->setText(text);
        EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.value(0).toStdString();
        EXPECT_EQ(viewer.dsScanareStocDoc.recordCount(), 0) << text.left(20).toStdString();
        EXPECT_EQ(viewer.form().LabelFilter->text(), viewer.dsScanareStocDoc.filter());
    }
    viewer.reject();
}
