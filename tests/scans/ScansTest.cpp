/*
 * Google Test cases for the scans viewer window and the deliveries analysis window, run against a
 * database seeded from scans/scans.sql with a fixed fixture date-time. The rowText and rows
 * helpers flatten a DataSet into pipe-joined strings, so a whole result set, including its row
 * order, is compared as one list. showViewer hands the viewer its document key before opening it,
 * and analyse sets the date range and presses the search button. The cases cover listing,
 * per-article marks, selection colours, hiding the expected quantity per document type, refresh
 * and filter wiring, reads that fail or are cancelled, and the analysis and its filter.
 */
#include "app/Program.h"
#include "config/Settings.h"
#include "login/u_dmCon.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "support/ProgramFixture.h"
#include "support/EventProbe.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui_u_wExportDataSet.h"
#include "ui_u_wVeziScanari.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

#include <QFile>
#include <QIcon>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// Joins the display text of the named fields of one row with '|', so an empty value leaves an
// empty slot, as in "Fara cod|1|0|".
QString rowText(const DataSet &ds, int row, std::initializer_list<const char *> fields)
{
    QStringList parts;
    for (const char *f : fields)
        parts << ds.displayText(row, ds.fieldIndex(QLatin1String(f)));
    return parts.join(QLatin1Char('|'));
}

// One rowText string per record, taken in dataset order, so the expectations also check the order
// of the rows.
QStringList rows(const DataSet &ds, std::initializer_list<const char *> fields)
{
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out << rowText(ds, row, fields);
    return out;
}

// D1's line: Apa short, Fara cod not to be scanned, Lapte complete, Suc over, one scan of a barcode no article carries.
const QString d1Coverage = QStringLiteral("1 din 2 articole complete; 1 peste; 1 scanare cu cod necunoscut");

class ScansTest : public ProgramFixture {
protected:
    // The expected texts below, such as dates like 10.05.2024, are written for the Romanian
    // locale, so it is set as the default for each test.
    ScansTest() : ProgramFixture(QStringLiteral("scans/scans.sql"), QDateTime(QDate(2024, 5, 17), QTime(9, 0)))
    {
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    }
    // Restores the system locale so later tests in the same process are not affected.
    ~ScansTest() override { QLocale::setDefault(QLocale::system()); }


    // The three keys must be set before open(), which reads them; the first test checks that the
    // edits are filled from them.
    void showViewer(const QDate &day, const char *tip, const char *nr)
    {
        viewer.pDataDoc = day;
        viewer.pTipDoc = QString::fromUtf8(tip);
        viewer.pNrDoc = QString::fromUtf8(nr);
        viewer.open();
    }

    // Button1 is used as the search: it reads the range set on the two date edits just before.
    void analyse(const QDate &from, const QDate &to)
    {
        analysis.form().DateEditDataIncep->setDate(from);
        analysis.form().DateEditDataSf->setDate(to);
        QTest::mouseClick(analysis.form().Button1, Qt::LeftButton);
    }
};

} // namespace

TEST_F(ScansTest, ViewerListsTheDocumentsArticlesAndScans)
{
    showViewer(QDate(2024, 5, 10), "AVZ_C", "D1");
    EXPECT_EQ(viewer.form().Edit1->text(), QStringLiteral("10.05.2024"));
    EXPECT_EQ(viewer.form().Edit2->text(), QStringLiteral("AVZ_C"));
    EXPECT_EQ(viewer.form().Edit3->text(), QStringLiteral("D1"));
    // One row per article of the document, plus one for a scanned barcode no article carries;
    // cant_scanata sums that article's scans, e.g. Apa 3 + 4 = 7 from s01 and s03 below.
    EXPECT_EQ(rows(viewer.dsScanareStocDoc, {"articol", "cant", "cant_scanata", "cod_bare"}),
              QStringList({"Apa|10|7|111", "Fara cod|1|0|", "Lapte|5|5|222", "Suc|0|2|333", "|0|1|999"}));
    // By article, then transaction; a barcode two articles carry shows twice;
    // one no article carries comes last, without a name.
    EXPECT_EQ(rows(viewer.dsDocPozMarfaTM, {"articol", "id_tranz", "cant", "cod_bare", "emitent", "id_terminal"}),
              QStringList({"Apa|s01|3|111|ana|HH1", "Apa|s03|4|111|ana|HH1", "Lapte|s02|5|222|dan|HH2",
                           "Suc|s05|2|333|ana|HH1", "Suc promo|s05|2|333|ana|HH1", "|s04|1|999|dan|"}));
    viewer.reject();
}

TEST_F(ScansTest, ArticlesAreMarkedCompleteShortOrOverExceptForBlindCounts)
{
    // For each grid row, takes the tooltip text of column 0 before the first ':' (or '-' if there
    // is none), and flags a row lacking either a background in column 2 or an icon in column 0.
    const auto marks = [&] {
        QStringList out;
        const QAbstractItemModel *model = viewer.form().Grid3->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->data(model->index(row, 0), Qt::ToolTipRole).toString();
            const bool coloured = model->data(model->index(row, 2), Qt::BackgroundRole).isValid();
            const bool icon = !model->data(model->index(row, 0), Qt::DecorationRole).value<QIcon>().isNull();
            out << (text.isEmpty() ? QStringLiteral("-") : text.section(QLatin1Char(':'), 0, 0))
                       + (coloured && icon ? QString() : QStringLiteral("(no colour or icon)"));
        }
        return out;
    };
    showViewer(QDate(2024, 5, 10), "AVZ_C", "D1");
    // Apa 7 of 10, Fara cod with no barcode, Lapte 5 of 5, Suc not on the document, a barcode of no article.
    EXPECT_EQ(marks(), QStringList({"Incomplet", "Fara cod de bare", "Complet", "Peste", "Cod necunoscut"}));
    EXPECT_TRUE(viewer.form().LabelAcoperire->isVisible());
    EXPECT_EQ(viewer.form().LabelAcoperire->text(), d1Coverage);
    viewer.dsScanareStocDoc.setFilter(QStringLiteral("articol = 'Lapte'")); // the marks follow the rows shown
    viewer.dsScanareStocDoc.setFiltered(true);
    EXPECT_EQ(marks(), QStringList({"Complet"}));
    viewer.dsScanareStocDoc.setFiltered(false);
    viewer.reject();

    showViewer(QDate(2024, 5, 1), "NIR", "N1"); // 3 of Apa scanned 3 times over: nothing may tell
    // A blind count gives its single row no tooltip, which shows as '-', and no colour or icon.
    EXPECT_EQ(marks(), QStringList({"-(no colour or icon)"}));
    // The coverage label is hidden too, so it cannot give away the count.
    EXPECT_FALSE(viewer.form().LabelAcoperire->isVisible());
    viewer.reject();
}

// Selected, a short article and one without a barcode still look apart: the
// row keeps its mark's colour, and the selection is a frame around it.
TEST_F(ScansTest, ASelectedRowKeepsItsMarksColour)
{
    showViewer(QDate(2024, 5, 10), "AVZ_C", "D1");
    QTableView *grid = viewer.form().Grid3;
    // The viewport must have been painted before it is grabbed, so the test waits until the window
    // is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    grid->setFocus();
    // The focus frame of the current cell is the style's own: elsewhere.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(2, 0), QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(1, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QImage shown = grid->viewport()->grab().toImage();
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    for (const int row : {0, 1}) { // Apa, short: amber; Fara cod, no barcode: grey
        const QColor mark = grid->model()->data(grid->model()->index(row, 0), Qt::BackgroundRole).value<QBrush>().color();
        const QRect cell = grid->visualRect(grid->model()->index(row, 0)); // wide, its text on the left
        // Eight pixels in from the right edge, at mid-height, lies inside the cell but past its
        // text, so the pixel shows the row's fill: the mark colour, not the highlight.
        EXPECT_EQ(shown.pixelColor(cell.right() - 8, cell.center().y()), mark) << "row " << row;
        // The top edge of the same cell must carry the highlight colour, which is the selection
        // frame.
        EXPECT_EQ(shown.pixelColor(cell.right() - 8, cell.top()), highlight) << "row " << row << ": its frame";
    }
    viewer.reject();
}

TEST_F(ScansTest, ExpectedQuantityHiddenForBlindCountsOnEveryShowing)
{
    // Each pair is a document type and whether the expected quantity column is visible; "NIR"
    // hides it but "nir" shows it, so the type is matched case-sensitively.
    const std::pair<const char *, bool> showings[] = {{"NIR", false}, {"nir", true}, {"AVZ_C", true},
                                                      {"Inv", false}, {"InvPret", false}, {"BT", true}};
    for (const auto &[tip, shown] : showings) {
        showViewer(QDate(2024, 5, 1), tip, "N1");
        // Every showing is checked, so a column hidden for one type must not stay hidden for the
        // next.
        EXPECT_EQ(!viewer.form().Grid3->isColumnHidden(1), shown) << tip;
        EXPECT_FALSE(viewer.form().Grid2->isColumnHidden(2)) << tip;
        viewer.reject();
    }
}

TEST_F(ScansTest, RefreshRereadsTheKeyHandedInNotTheEdits)
{
    showViewer(QDate(2024, 5, 10), "AVZ_C", "D1");
    // Typing changes only the edit; the refreshes below must still read D1, the key handed in.
    QTest::keyClicks(viewer.form().Edit3, QStringLiteral("XYZ"));
    // An extra scan of barcode 222 (Lapte) for D1, added after the viewer was opened.
    db.exec(QStringLiteral("insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                           "values ('s06', '2024-05-10', 'AVZ_C', 'D1', '222', 1, 'ana')"));
    // Button2 rereads only the scans: 6 + 1 = 7 rows, while the articles list keeps its 5 rows
    // until Button1.
    QTest::mouseClick(viewer.form().Button2, Qt::LeftButton);
    EXPECT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 7);
    EXPECT_EQ(viewer.dsScanareStocDoc.recordCount(), 5);
    QTest::mouseClick(viewer.form().Button1, Qt::LeftButton);
    // Lapte is row 2; its scanned quantity goes from 5 to 6 once Button1 rereads it.
    EXPECT_EQ(rowText(viewer.dsScanareStocDoc, 2, {"articol", "cant_scanata"}), QStringLiteral("Lapte|6"));

    // Both filter buttons open the same filter window, each handing it its own title, grid link
    // and label or button.
    QTest::mouseClick(viewer.form().ButtonFilterScan, Qt::LeftButton);
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("Filtru - Scanari articole"));
    EXPECT_EQ(filter.lk, viewer.LinkGridToDataSourceBindSourceDB2.get());
    EXPECT_EQ(filter.LabelFilter, viewer.form().LabelFilterScan);
    QTest::mouseClick(viewer.form().ButtonFilter, Qt::LeftButton);
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("Filtru - Articole document"));
    EXPECT_EQ(filter.b, viewer.form().ButtonFilter);
    filter.hide();
    // The scans export hands the exporter the scans dataset and a default file name.
    QTest::mouseClick(viewer.form().ButtonExportScan, Qt::LeftButton);
    EXPECT_TRUE(exporter.isVisible());
    EXPECT_EQ(exporter.PgQuery1, &viewer.dsDocPozMarfaTM);
    EXPECT_EQ(exporter.pFileName, QStringLiteral("ExportScanari"));
    exporter.hide();
    viewer.reject();
}

TEST_F(ScansTest, AShowingWhoseReadFailsOrIsCancelledShowsNothingOfThePreviousDocument)
{
    // The articles' read waits on the document lines, locked by another session.
    const PgConnHandle locker = db.connection().connect();
    QTemporaryDir folder;
    // Joins with spaces every nr_doc that differs from the viewer's current pNrDoc; an empty
    // string means only rows of the shown document, or none at all.
    const auto otherDocuments = [&](const DataSet &ds) {
        QStringList out;
        for (int row = 0; row < ds.recordCount(); ++row)
            if (const QString nr = ds.valueAt(row, ds.fieldIndex(QStringLiteral("nr_doc"))).toString(); nr != viewer.pNrDoc)
                out << nr;
        return out.join(QLatin1Char(' ')).toStdString();
    };
    struct Case {
        const char *how;
        const char *lockTimeout;
        bool cancel;
    };
    // With a 200 ms lock_timeout the read fails with an error; with 10 s it is still waiting when
    // the progress window's button cancels it.
    for (const Case &c : {Case{"failed", "200ms", false}, Case{"cancelled", "10s", true}}) {
        SCOPED_TRACE(c.how);
        showViewer(QDate(2024, 5, 10), "AVZ_C", "D1");
        ASSERT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 6);
        ASSERT_EQ(viewer.form().LabelAcoperire->text(), d1Coverage);
        viewer.reject();

        // Clears the recorded errors so that the count below covers only this showing.
        testServices().clear();
        db.exec(QStringLiteral("alter database %1 set lock_timeout = '%2'").arg(db.name(), QLatin1String(c.lockTimeout)));
        program.dmCon->pool().close(); // a kept link would keep the timeout it started with
        // The lock is taken inside a transaction and lasts until the commit after the showing, so
        // the showing's read blocks on it.
        Connection::exec(locker.get(), "begin", {});
        Connection::exec(locker.get(), "lock table doc_poz in access exclusive mode", {});
        // Polls every 10 ms; in the cancel case it clicks the first push button of the progress
        // window once that window appears, and in the failed case the condition is never true.
        const auto cancel = once([&] { return c.cancel && visibleProgressWindow(); },
                                 [] { QTest::mouseClick(visibleProgressWindow()->findChild<QPushButton *>(), Qt::LeftButton); });
        showViewer(QDate(2024, 5, 31), "BT", "B1");
        // The lock is released only after showViewer has returned, so the showing itself saw only
        // the failure or the cancel.
        Connection::exec(locker.get(), "commit", {});
        EXPECT_EQ(testServices().errors.size(), c.cancel ? 0 : 1) << testServices().errors.join(QLatin1Char('|')).toStdString();

        // Both lists are B1's or empty, also once refreshed; so is what an export writes.
        const auto nothingOfD1 = [&](const char *when) {
            EXPECT_EQ(otherDocuments(viewer.dsScanareStocDoc), "") << when;
            EXPECT_EQ(otherDocuments(viewer.dsDocPozMarfaTM), "") << when;
            // The grid must have as many rows as the dataset, so it is not still showing D1's
            // rows.
            EXPECT_EQ(viewer.form().Grid2->model()->rowCount(), viewer.dsDocPozMarfaTM.recordCount()) << when;
            EXPECT_FALSE(viewer.form().LabelAcoperire->isVisible()
                         && viewer.form().LabelAcoperire->text() == d1Coverage)
                << when;
        };
        nothingOfD1("after the showing");
        QTest::mouseClick(viewer.form().Button1, Qt::LeftButton);
        QTest::mouseClick(viewer.form().Button2, Qt::LeftButton);
        nothingOfD1("after a refresh");
        const QString path = folder.filePath(QString::fromLatin1(c.how) + QStringLiteral(".csv"));
        // Set before the location button is pressed, so the export goes to this file in the
        // temporary folder.
        testServices().saveAnswer = path;
        QTest::mouseClick(viewer.form().ButtonExportScan, Qt::LeftButton);
        QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton);
        exporter.hide();
        QFile exported(path);
        // Passes if no file was written or if the file holds no D1 line.
        EXPECT_FALSE(exported.open(QIODevice::ReadOnly) && exported.readAll().contains(",D1,"));
        viewer.reject();
    }

    testServices().clear();
    // With the lock released and the errors cleared, B1 now reads normally and shows its single
    // scan, b1.
    showViewer(QDate(2024, 5, 31), "BT", "B1"); // shown again, B1's
    EXPECT_EQ(rows(viewer.dsDocPozMarfaTM, {"id_tranz", "nr_doc"}), QStringList{QStringLiteral("b1|B1")});
    EXPECT_TRUE(testServices().errors.isEmpty());
    viewer.reject();
}

TEST_F(ScansTest, AnalysisSumsScansPerBarcodeAndDocumentOverTheRange)
{
    // Before any search, the range runs from the first of the month to the fixture's date, and the
    // result is empty.
    EXPECT_EQ(analysis.form().DateEditDataIncep->date(), QDate(2024, 5, 1));
    EXPECT_EQ(analysis.form().DateEditDataSf->date(), QDate(2024, 5, 17));
    EXPECT_EQ(analysis.dsAnalizaLivrari.recordCount(), 0);

    analyse(QDate(2024, 5, 1), QDate(2024, 5, 31));
    // Rows are ordered by article and then by date, one per article, barcode and document; Suc and
    // Suc promo share barcode 333, GHOST has no type or stores, and X1 shows its cancellation
    // time.
    EXPECT_EQ(rows(analysis.dsAnalizaLivrari, {"articol", "cod_bare", "data_doc", "tip_doc", "nr_doc", "tip_doc_fel",
                                               "data_anulare", "magazie_sursa", "magazie_dest", "cant", "stoc_intrare",
                                               "stoc_iesire"}),
              QStringList({"Apa|111|01.05.2024|NIR|N1|||M1|M2|3|True|False",
                           "Apa|111|10.05.2024|AVZ_C|D1|Marfa||M1||7|False|True",
                           "Apa|111|15.05.2024|AVZ_C|GHOST|||||1|False|True",
                           "Lapte|222|10.05.2024|AVZ_C|D1|Marfa||M1||5|False|True",
                           "Lapte|222|20.05.2024|AVZ_C|X1||21.05.2024 10:00:00|M1||2|False|True",
                           "Lapte|222|31.05.2024|BT|B1|||M1|M2|1|True|True",
                           "Suc|333|10.05.2024|AVZ_C|D1|Marfa||M1||2|False|True",
                           "Suc promo|333|10.05.2024|AVZ_C|D1|Marfa||M1||2|False|True",
                           "|999|10.05.2024|AVZ_C|D1|Marfa||M1||1|False|True"}));

    analyse(QDate(2024, 5, 31), QDate(2024, 5, 1)); // start after end: nothing, and no message
    // The dataset stays open with no rows instead of being closed.
    EXPECT_TRUE(analysis.dsAnalizaLivrari.isOpen());
    EXPECT_EQ(analysis.dsAnalizaLivrari.recordCount(), 0);
    EXPECT_TRUE(testServices().errors.isEmpty());
}

TEST_F(ScansTest, AnalysisFilterNeedsASearchAndSurvivesTheNext)
{
    // Before any search, filtering is refused with a message asking for the search button.
    QTest::mouseClick(analysis.form().ButtonFilter, Qt::LeftButton);
    EXPECT_EQ(testServices().errors, QStringList{QStringLiteral("Apasati butonul \"Cauta\"")});
    QTest::mouseClick(analysis.form().ButtonExport, Qt::LeftButton); // no check here: the export window reports it
    EXPECT_EQ(exporter.pFileName, QStringLiteral("AnalizaLivrari"));
    exporter.hide();

    analyse(QDate(2024, 5, 1), QDate(2024, 5, 31));
    QTest::mouseClick(analysis.form().ButtonFilter, Qt::LeftButton);
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("Analiza Livrari"));
    // Unlike the viewer's filters, the analysis filter is given no label.
    EXPECT_EQ(filter.LabelFilter, nullptr);
    filter.hide();
    // A filter set directly on the dataset before the next search must still apply afterwards:
    // within 1–15 May only D1 carries barcode 222, since X1 and B1 fall later.
    analysis.dsAnalizaLivrari.setFilter(QStringLiteral("cod_bare = '222'"));
    analysis.dsAnalizaLivrari.setFiltered(true);
    analyse(QDate(2024, 5, 1), QDate(2024, 5, 15));
    EXPECT_EQ(rows(analysis.dsAnalizaLivrari, {"nr_doc"}), QStringList{QStringLiteral("D1")});
}
