/*
 * Drives the document browser window through its form's widgets, against a scratch database loaded
 * from the listing-rules fixture with the clock fixed at 14:30:15 on 11 May 2024. Most tests start
 * with search(), which sets the start date and presses the search button. locate() then moves the
 * grid's current row and waits until the lines data set has finished reading. listed() reads the
 * documents back as "type number". Stamping and clearing the listing date are checked in the
 * database through dbListingDate(), and errors, messages and opened files through testServices().
 */
#include "app/Program.h"
#include "config/Settings.h"
#include "documents/u_mProcList.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_mFilterDs.h"
#include "ui_u_mFilterDs.h"
#include "ui_u_wDocumenteWMS.h"

#include <QDir>
#include <QScrollBar>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// The browser and the windows it opens, over a scratch company, logged in at
// work point PL1 on 2024-05-11.
class DocumentBrowserTest : public ProgramFixture {
protected:
    // The clock time passed here is the value the stamp test later finds in the database, to the
    // second.
    DocumentBrowserTest()
        : ProgramFixture(QStringLiteral("documents/listing_rules.sql"), QDateTime(QDate(2024, 5, 11), QTime(14, 30, 15)))
    {
        // Makes the temporary folder the working directory, so a page written by relative name,
        // such as TmProcList::pageFileName, lands in it and is deleted with the test.
        QDir::setCurrent(workDir.path());
    }


    // Reads columns 1 and 2 of every row in the data set's current order, giving entries such as
    // "NIR N1", so comparing the list also checks the sort.
    QStringList listed()
    {
        QStringList out;
        for (int row = 0; row < browser.dsDoc.recordCount(); ++row)
            out << browser.dsDoc.valueAt(row, 1).toString() + QLatin1Char(' ') + browser.dsDoc.valueAt(row, 2).toString();
        return out;
    }

    // Only sets the date and clicks the button; the tests read the data set right after the click,
    // so they rely on the search having finished when the click returns.
    void search(const QDate &from)
    {
        form.DateEdit1->setDate(from);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

    // Matches on column 2, the number alone, and stops at the first row with that number. It
    // returns false when the number is not listed, so the callers' ASSERTs end the test early.
    bool locate(const QString &nr)
    {
        for (int row = 0; row < browser.dsDoc.recordCount(); ++row)
            if (browser.dsDoc.valueAt(row, 2).toString() == nr) {
                // The grid's current index is moved the way a user would move it. The recNo check
                // proves that the grid drives the data set's cursor, and the wait allows up to 5
                // seconds for the lines to load.
                form.Grid1->setCurrentIndex(form.Grid1->model()->index(row, 0));
                // The lines follow in the background.
                return browser.dsDoc.recNo() == row
                       && QTest::qWaitFor([&] { return browser.dsDocPoz.rowsState() != ResultSet::Rows::Reading; }, 5000);
            }
        return false;
    }

    // Reads the doc table directly rather than the data set, so the test sees what the database
    // holds; a NULL listing date comes back as the text 'none'. The number is spliced into the SQL
    // text, which suits only the fixed numbers the tests pass.
    QString dbListingDate(const QString &nr)
    {
        return db.exec(QStringLiteral("select coalesce(data_listare::text, 'none') from doc where nr_doc = '%1'").arg(nr));
    }


    QTemporaryDir workDir;
    // A reference into the browser's generated form, so the tests reach the widgets by their
    // designer names.
    Ui::TwDocumenteWMS &form = browser.form();
};

} // namespace

TEST_F(DocumentBrowserTest, ListsExactlyTheDocumentsTheRulesAllowInTheirOrder)
{
    EXPECT_EQ(form.DateEdit1->date(), QDate(2024, 5, 8)); // three days before the start
    search(QDate(2024, 5, 8));
    // Rows sort by date descending, then by type ascending, then by number descending as text.
    // Text comparison goes character by character, so on 9 May "9" ranks above "10" because '9' is
    // greater than '1'.
    EXPECT_EQ(listed(), QStringList({// 30 June: no upper bound
                                     "AVZ_C B2",
                                     // 10 May: types in text order, numbers descending as text
                                     "AVZ_C A1", "BT T1", "FactCI F3", "FactCI F2", "Inv I3", "Inv I1",
                                     "InvPret P1", "NIR N1",
                                     // 9 May: "9" before "10"
                                     "AVZ_C 9", "AVZ_C 10",
                                     // 8 May: the start date itself
                                     "AVZ_C B1"}));
    // N1 is the receiving note with a joined supplier-invoice source and two stockable lines.
    ASSERT_TRUE(locate(QStringLiteral("N1")));
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("data_doc_sursa")).toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("tip_doc_sursa")).toString(), QStringLiteral("FactFI"));
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc_sursa")).toString(), QStringLiteral("FF-1"));
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_poz_stocabile")).toLongLong(), 2);
    EXPECT_FALSE(browser.dsDoc.value(QStringLiteral("are_scanari")).toBool());
    ASSERT_TRUE(locate(QStringLiteral("A1")));
    EXPECT_TRUE(browser.dsDoc.value(QStringLiteral("are_scanari")).toBool());
    // T1, a BT, has no stockable lines and no source, so both columns come back NULL rather than
    // zero or empty.
    ASSERT_TRUE(locate(QStringLiteral("T1")));
    EXPECT_TRUE(browser.dsDoc.isNull(QStringLiteral("nr_poz_stocabile")));
    EXPECT_TRUE(browser.dsDoc.isNull(QStringLiteral("tip_doc_sursa")));
}

TEST_F(DocumentBrowserTest, LinesFollowTheDocumentAndBlindCountsHideTheQuantity)
{
    search(QDate(2024, 5, 8));
    // Each step gives a document number, the row count expected in the lines data set, and whether
    // column 2 of Grid3 (the quantity) should be visible.
    struct Step {
        const char *nr;
        int lines;
        bool quantityShown;
    };
    // A1 is visited again right after N1 hid the column, which proves the column is shown again
    // rather than left hidden.
    const Step steps[] = {{"A1", 3, true}, {"N1", 2, false}, {"A1", 3, true}, {"I1", 1, false},
                          {"P1", 1, false}, {"T1", 1, true}};
    for (const Step &s : steps) {
        ASSERT_TRUE(locate(QString::fromUtf8(s.nr)));
        EXPECT_EQ(browser.dsDocPoz.recordCount(), s.lines) << s.nr;
        EXPECT_EQ(!form.Grid3->isColumnHidden(2), s.quantityShown) << s.nr;
    }
    // The grid's keys move the document too.
    ASSERT_TRUE(locate(QStringLiteral("N1")));
    form.Grid1->setFocus();
    // N1 is the last 10 May row, so Down lands on the 9 May AVZ_C numbered 9, whose quantity
    // column is shown.
    QTest::keyClick(form.Grid1, Qt::Key_Down);
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("9"));
    EXPECT_FALSE(form.Grid3->isColumnHidden(2));
}

TEST_F(DocumentBrowserTest, ListingDateIsStampedAndClearedInTheDatabase)
{
    // Shown so that the grid has real geometry for visualRect and the viewport checks below.
    browser.show();
    search(QDate(2024, 5, 8));
    ASSERT_TRUE(locate(QStringLiteral("A1")));
    // Scrolled fully left first, so finding column 10 inside the viewport afterwards proves that
    // stamping scrolled the grid to it.
    form.Grid1->horizontalScrollBar()->setValue(0);
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(dbListingDate(QStringLiteral("A1")), QStringLiteral("2024-05-11 14:30:15"));
    const QRect stamp = form.Grid1->visualRect(form.Grid1->model()->index(browser.dsDoc.recNo(), 10));
    EXPECT_TRUE(form.Grid1->viewport()->rect().contains(stamp)) << "the stamp is in sight";
    EXPECT_EQ(form.LabelActiune->text(), QStringLiteral("Data listarii pusa: AVZ_C A1 din 10.05.2024"));
    // The key stays in sight beside it: data_doc, tip_doc and nr_doc over the grid's left edge.
    const auto *key = form.Grid1->findChild<QTableView *>(QStringLiteral("Grid1Frozen"));
    // Grid1Frozen is a child view laid over Grid1's left edge that keeps the key columns visible
    // while the grid scrolls.
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->isVisible());
    // Every model column is checked: a column counts as in sight only if the frozen view does not
    // hide it and its cell lies inside the frozen viewport, and only columns 0 to 2 may be in
    // sight.
    for (int column = 0; column < form.Grid1->model()->columnCount(); ++column) {
        const QRect cell = key->visualRect(key->model()->index(browser.dsDoc.recNo(), column));
        const bool inSight = !key->isColumnHidden(column) && key->viewport()->rect().contains(cell);
        EXPECT_EQ(inSight, column <= 2) << "column " << column;
    }
    EXPECT_LE(key->geometry().right(), form.Grid1->viewport()->geometry().center().x()) << "it hides no more than the key";
    // The clock moves a minute forward, so an overwrite would show a different time; the unchanged
    // value proves that the second press left the stamp alone.
    testServices().clock = testServices().clock.addSecs(60);
    QTest::mouseClick(form.Button3, Qt::LeftButton); // already stamped: unchanged
    EXPECT_EQ(dbListingDate(QStringLiteral("A1")), QStringLiteral("2024-05-11 14:30:15"));
    QTest::mouseClick(form.Button4, Qt::LeftButton);
    EXPECT_EQ(dbListingDate(QStringLiteral("A1")), QStringLiteral("none"));
    EXPECT_EQ(form.LabelActiune->text(), QStringLiteral("Data listarii stearsa: AVZ_C A1 din 10.05.2024"));
    EXPECT_TRUE(browser.dsDoc.isNull(QStringLiteral("data_listare")));
    QTest::mouseClick(form.Button4, Qt::LeftButton); // nothing to clear
    // Clearing a document with no stamp reports no error either.
    EXPECT_TRUE(testServices().errors.isEmpty());
}

TEST_F(DocumentBrowserTest, FailedStampIsCancelledWithTheReason)
{
    search(QDate(2024, 5, 8));
    // F2 is deleted behind the browser's back after being listed, so stamping it must fail. The
    // single error names the doc table, the data set is back in Browse, and the listing date is
    // still NULL, so the failed edit was cancelled.
    ASSERT_TRUE(locate(QStringLiteral("F2")));
    db.exec(QStringLiteral("delete from doc where nr_doc = 'F2'"));
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    ASSERT_EQ(testServices().errors.size(), 1);
    EXPECT_TRUE(testServices().errors[0].contains(QLatin1String("doc"))) << testServices().errors[0].toStdString();
    EXPECT_EQ(browser.dsDoc.state(), DataSet::State::Browse);
    EXPECT_TRUE(browser.dsDoc.isNull(QStringLiteral("data_listare")));

    // A listing date the server refuses: its own message comes through.
    ASSERT_TRUE(locate(QStringLiteral("F3")));
    // A check constraint now rejects any non-NULL listing date, so the server's own error, naming
    // the constraint, must reach the user.
    db.exec(QStringLiteral("alter table doc add constraint no_listing check (data_listare is null)"));
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    ASSERT_EQ(testServices().errors.size(), 2);
    EXPECT_TRUE(testServices().errors[1].contains(QLatin1String("no_listing"))) << testServices().errors[1].toStdString();
    EXPECT_TRUE(browser.dsDoc.isNull(QStringLiteral("data_listare")));
}

TEST_F(DocumentBrowserTest, ButtonsBeforeTheFirstSearch)
{
    // Before any search, the filter button reports exactly this one error and does not open the
    // filter window.
    QTest::mouseClick(form.ButtonFilter, Qt::LeftButton);
    EXPECT_EQ(testServices().errors, QStringList{QStringLiteral("Apasati butonul \"Cauta\"")});
    EXPECT_FALSE(filter.isVisible());
    // Before a search, the print, stamp and clear buttons add no error and no message.
    for (QPushButton *b : {form.Button2, form.Button3, form.Button4})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(testServices().errors.size(), 1);
    EXPECT_TRUE(testServices().messages.isEmpty());

    search(QDate(2024, 5, 8));
    QTest::mouseClick(form.ButtonFilter, Qt::LeftButton);
    EXPECT_TRUE(filter.isVisible());
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("DocumenteWMS"));
    // After a search, the filter window is wired to the browser's filter button, its grid link and
    // its filter label.
    EXPECT_EQ(filter.b, form.ButtonFilter);
    EXPECT_EQ(filter.lk, browser.LinkGridToDataSourceBindSourceDB1.get());
    EXPECT_EQ(filter.LabelFilter, form.LabelFilterF);
    filter.hide();

    ASSERT_TRUE(locate(QStringLiteral("N1")));
    // The scans viewer opens modal, carrying the current document's number and date.
    QTest::mouseClick(form.ButtonVeziScanari, Qt::LeftButton);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.isModal());
    EXPECT_EQ(viewer.pNrDoc, QStringLiteral("N1"));
    EXPECT_EQ(viewer.pDataDoc, QDate(2024, 5, 10));
    viewer.reject();

    QTest::mouseClick(form.ButtonAnalizaLivrari, Qt::LeftButton);
    EXPECT_TRUE(analysis.isVisible());
    analysis.hide();
}

TEST_F(DocumentBrowserTest, PrintRefusesBlindCountsAndSaysWhenThereIsNothingToPick)
{
    search(QDate(2024, 5, 8));
    // All three blind-count types are refused with the same error, and no page is written for any
    // of them.
    for (const char *nr : {"N1", "I1", "P1"}) {
        ASSERT_TRUE(locate(QString::fromUtf8(nr)));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    }
    EXPECT_EQ(testServices().errors, QStringList(3, QStringLiteral("Acest tip de document nu se listeaza !")));
    EXPECT_FALSE(QFile::exists(TmProcList::pageFileName));

    // A1 writes the page, and the services are asked to open rap_gestionar.html exactly once.
    ASSERT_TRUE(locate(QStringLiteral("A1")));
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(TmProcList::pageFileName));
    EXPECT_EQ(testServices().openedFiles, QStringList{QStringLiteral("rap_gestionar.html")});

    // T1 gets a message rather than an error, and the count of opened files stays at one.
    ASSERT_TRUE(locate(QStringLiteral("T1"))); // only services on it
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Documentul nu are pozitii stocabile.")});
    EXPECT_EQ(testServices().openedFiles.size(), 1); // the previous page is not opened again
}

// What the store keeper picked stays current through whatever changes the
// rows shown, as long as it is still shown; a stamp that takes it out of the
// filter leaves it current, so a second press acts on it and no other.
TEST_F(DocumentBrowserTest, TheCursorStaysOnTheDocumentThePickerChose)
{
    search(QDate(2024, 5, 8));
    browser.show();
    // T1 is not the first row, so a cursor reset to row 0 would be caught.
    ASSERT_TRUE(locate(QStringLiteral("T1")));
    ASSERT_GT(browser.dsDoc.recNo(), 0);
    QTest::mouseClick(form.ButtonFilter, Qt::LeftButton);
    auto &f = filter.form();
    const auto current = [&] { return browser.dsDoc.value(QStringLiteral("nr_doc")).toString(); };
    // Waits for the lines data set to finish reading, then returns the document number of its
    // current line.
    const auto lines = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser.dsDocPoz.rowsState() != ResultSet::Rows::Reading; }, 5000));
        return browser.dsDocPoz.value(QStringLiteral("nr_doc")).toString();
    };
    // The changes apply one after another, each on top of the ones before. After each, the current
    // document, its lines and the grid's current row must all still be T1.
    const struct {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"a filter it still passes",
         [&] {
             // Filters nr_doc by the typed text "T", which T1 still passes.
             f.ComboBoxFilter->setCurrentIndex(f.ComboBoxFilter->findText(QStringLiteral("nr_doc")));
             QTest::keyClicks(f.EditFilter, QStringLiteral("T"));
         }},
        {"Clear Filter", [&] { QTest::mouseClick(f.ButtonFilterClear, Qt::LeftButton); }},
        {"a sort", [&] { form.Grid1->sortByColumn(7, Qt::DescendingOrder); }},
        {"Cauta", [&] { search(QDate(2024, 5, 8)); }},
        {"a filter on the listing date",
         [&] {
             // Leaves a data_listare IS NULL filter active; T1 passes it while unstamped.
             f.ComboBoxFilter->setCurrentIndex(f.ComboBoxFilter->findText(QStringLiteral("data_listare")));
             QTest::mouseClick(f.ButtonIsNull, Qt::LeftButton);
         }},
    };
    for (const auto &c : changes) {
        c.change();
        EXPECT_EQ(current(), QStringLiteral("T1")) << c.what;
        EXPECT_EQ(lines(), QStringLiteral("T1")) << c.what;
        EXPECT_EQ(form.Grid1->currentIndex().row(), browser.dsDoc.recNo()) << c.what;
    }
    ASSERT_EQ(browser.dsDoc.filter(), QStringLiteral("data_listare = Null"));
    const int shown = browser.dsDoc.recordCount();

    // Stamping takes T1 out of the filter, yet it stays current, so the second press acts on T1
    // again and finds it already stamped. Afterwards the database holds a listing date on T1 and
    // on no other document.
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QTest::mouseClick(form.Button3, Qt::LeftButton); // stamped already: nothing
    EXPECT_EQ(current(), QStringLiteral("T1"));
    EXPECT_EQ(browser.dsDoc.recordCount(), shown); // shown until the filter or the rows change
    EXPECT_EQ(db.exec(QStringLiteral("select string_agg(nr_doc, ',') from doc where data_listare is not null")),
              QStringLiteral("T1"));
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    filter.hide();
}

// Who is logged in, where, and how many documents the list shows.
TEST_F(DocumentBrowserTest, TheStatusLineSaysWhoWhereAndHowManyDocuments)
{
    browser.show();
    // The label must equal sessionLine() for the current session and end with the work point.
    EXPECT_EQ(form.LabelSesiune->text(), sessionLine(program.dmCon->session()));
    EXPECT_TRUE(form.LabelSesiune->text().endsWith(QLatin1String("punct de lucru PL1"))) << form.LabelSesiune->text().toStdString();
    EXPECT_EQ(form.LabelRanduri->text(), QString()) << "nothing searched yet";
    search(QDate(2024, 5, 8));
    const int all = browser.dsDoc.recordCount();
    ASSERT_GT(all, 1);
    EXPECT_EQ(form.LabelRanduri->text(), QStringLiteral("%1 documente").arg(all));
    // A filter that matches nothing turns the label into "0 din N", where N is the unfiltered
    // count.
    browser.dsDoc.setFilter(QStringLiteral("nr_doc = 'nici unul'"));
    browser.dsDoc.setFiltered(true);
    EXPECT_EQ(form.LabelRanduri->text(), QStringLiteral("0 din %1").arg(all)) << "a filter that matches nothing says so";
}
