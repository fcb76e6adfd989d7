// The scan viewer following the scanning while it is shown, against the real
// server: scans inserted there, as the handhelds do, in a company database
// that holds the contract's columns alone.
#include "login/u_dmCon.h"
#include "scans/LiveScansFixture.h"
#include "tools/u_wExportDataSet.h"
#include "support/Readable.h"
#include "support/EventProbe.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui_u_wExportDataSet.h"
#include "ui_u_wVeziScanari.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

TEST_F(LiveScansTest, ANewScanAppearsWithTheUsersPlaceInBothGridsKept)
{
    show(QDate(2024, 5, 10), "AVZ_C", "D1");
    ASSERT_TRUE(form.CheckBoxUrmareste->isChecked());
    viewer.dsDocPozMarfaTM.setFilter(QStringLiteral("emitent = 'ana'"));
    viewer.dsDocPozMarfaTM.setFiltered(true);
    ASSERT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 4); // s01, s03, s05 twice
    viewer.dsDocPozMarfaTM.moveTo(2);                    // s05 of Suc
    QItemSelectionModel *selection = form.Grid2->selectionModel();
    selection->select(form.Grid2->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto selectedScans = [&] {
        QStringList ids;
        for (const QModelIndex &row : selection->selectedRows())
            ids << viewer.dsDocPozMarfaTM.displayText(row.row(), viewer.dsDocPozMarfaTM.fieldIndex(QStringLiteral("id_tranz")));
        ids.sort();
        return ids;
    };
    ASSERT_EQ(selectedScans(), QStringList({"s01", "s05"})); // the current row and the one added
    viewer.dsScanareStocDoc.moveTo(2); // Lapte
    form.Edit3->setFocus();

    scan("s00", "D1", "AVZ_C", "111", 3); // Apa, before all the others
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.dsDocPozMarfaTM.recordCount() == 5; }, 2500));
    EXPECT_LT(waited.elapsed(), 2000 + 500); // the interval and a second, give or take a poll under way

    EXPECT_EQ(viewer.dsDocPozMarfaTM.filter(), QStringLiteral("emitent = 'ana'"));
    EXPECT_EQ(viewer.dsDocPozMarfaTM.value(QStringLiteral("id_tranz")).toString(), QStringLiteral("s05"));
    EXPECT_EQ(viewer.dsDocPozMarfaTM.value(QStringLiteral("articol")).toString(), QStringLiteral("Suc"));
    EXPECT_EQ(selectedScans(), QStringList({"s01", "s05"}));
    EXPECT_EQ(viewer.dsScanareStocDoc.value(QStringLiteral("articol")).toString(), QStringLiteral("Lapte"));
    EXPECT_EQ(viewer.dsScanareStocDoc.value(QStringLiteral("cant_scanata")).toDouble(), 5);
    EXPECT_EQ(form.LabelAcoperire->text(), // Apa 10 of 10 now
              QStringLiteral("2 din 2 articole complete; 1 peste; 1 scanare cu cod necunoscut"));
    EXPECT_EQ(QApplication::focusWidget(), form.Edit3);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// The server's statistics count the reads. A session kept for the next
// statement may hold its reads back from them for up to ten seconds, and
// ending it from here could cut a poll short: here each statement has a link
// of its own, whose reads are counted as it ends.
class LiveScansCountedTest : public LiveScansTest {
protected:
    LiveScansCountedTest() : LiveScansTest(0) {}
};

TEST_F(LiveScansCountedTest, NothingIsReadAgainWhileNothingChangesNorWhileHidden)
{
    countArticleListReads();
    show(QDate(2024, 5, 10), "AVZ_C", "D1");
    const qint64 before = articleListReads();
    QTest::qWait(3500); // three polls
    EXPECT_EQ(articleListReads(), before);

    scan("s10", "D1", "AVZ_C", "222", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.dsDocPozMarfaTM.recordCount() == 7; }, 2500));
    const qint64 afterScan = articleListReads();
    EXPECT_GT(afterScan, before);

    // Turned off, and remembered so; then on again, and the window hidden.
    form.CheckBoxUrmareste->click();
    EXPECT_FALSE(Settings::load(home.filePath(QStringLiteral("wWmsXQ.ini"))).scans.follow);
    scan("s11", "D1", "AVZ_C", "222", 1);
    QTest::qWait(2000);
    EXPECT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 7);
    form.CheckBoxUrmareste->click();
    EXPECT_TRUE(Settings::load(home.filePath(QStringLiteral("wWmsXQ.ini"))).scans.follow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.dsDocPozMarfaTM.recordCount() == 8; }, 2500));
    viewer.reject();
    const qint64 hidden = articleListReads();
    scan("s12", "D1", "AVZ_C", "222", 1);
    QTest::qWait(2000);
    EXPECT_EQ(articleListReads(), hidden);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(LiveScansTest, TheDocumentTurningCompleteOrAnArticleGoingOverIsHeardOnceButNeverForABlindCount)
{
    addNoteL1();
    show(QDate(2024, 5, 10), "AVZ_C", "L1");
    EXPECT_EQ(form.LabelAcoperire->text(), QStringLiteral("1 din 2 articole complete"));

    scan("l2", "L1", "AVZ_C", "222", 1); // the last article complete
    ASSERT_TRUE(scansShown(2));
    EXPECT_EQ(form.LabelAcoperire->text(), QStringLiteral("2 din 2 articole complete: document complet"));
    QTest::qWait(1500);
    EXPECT_EQ(played(), QStringList{QStringLiteral("beepGata.mp3")});

    scan("l3", "L1", "AVZ_C", "222", 1); // Lapte over
    ASSERT_TRUE(scansShown(3));
    scan("l4", "L1", "AVZ_C", "333", 1); // Suc and Suc promo, which the note does not hold; Lapte still over
    ASSERT_TRUE(scansShown(5));
    QTest::qWait(1500);
    EXPECT_EQ(played(), QStringList({"beepGata.mp3", "beepERR.mp3", "beepERR.mp3"}));
    EXPECT_EQ(form.LabelAcoperire->text(), QStringLiteral("1 din 2 articole complete; 2 peste"));
    viewer.reject();

    plays.clear();
    show(QDate(2024, 5, 1), "NIR", "N1"); // 3 of Apa expected: 3 scanned already
    scan("n3", "N1", "NIR", "111", 1);
    ASSERT_TRUE(scansShown(3));
    QTest::qWait(1500);
    EXPECT_TRUE(played().isEmpty()) << played().join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(form.LabelAcoperire->isVisible());
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// A delivery's service line and its article without a barcode are never
// scanned: its line says it is complete once everything else is, whole, at
// the platform's font and at one half larger (a viewer made under that font,
// as it is at a start).
TEST_F(LiveScansTest, ADeliveryIsCompleteWithItsServiceLineAndItsArticleWithoutABarcodeUnscanned)
{
    const QFont platformFont = QApplication::font();
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(platformFont); });
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        QFont font = platformFont;
        font.setPointSizeF(font.pointSizeF() * scale);
        QApplication::setFont(font);
        TwVeziScanari shown(*program.dmCon, companySettings(db));
        shown.showFor({QDate(2024, 6, 10), QStringLiteral("AVZ_C"), QStringLiteral("S1")});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        QStringList marks;
        const QAbstractItemModel *model = shown.form().Grid3->model();
        for (int row = 0; row < model->rowCount(); ++row)
            marks << model->index(row, 0).data().toString() + QLatin1Char(':')
                         + model->index(row, 0).data(Qt::ToolTipRole).toString().section(QLatin1Char(':'), 0, 0);
        EXPECT_EQ(marks, QStringList({"Apa:Complet", "Fara cod:Fara cod de bare", "Lapte:Complet", "Transport marfa:"}));
        EXPECT_EQ(shown.form().LabelAcoperire->text(), QStringLiteral("2 din 2 articole complete: document complet"));
        EXPECT_EQ(unreadable(shown.form().LabelAcoperire), QString());
        shown.reject();
    }
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// The probe must see what the handhelds do besides adding: a quantity
// corrected in place, and a scan deleted while another of the same quantity
// is added (the number and the sum stay the same).
TEST_F(LiveScansTest, AScanCorrectedInPlaceOrReplacedIsFollowedToo)
{
    show(QDate(2024, 5, 10), "AVZ_C", "D1");
    ASSERT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 6); // s05 twice: two articles share its barcode
    const auto scanIds = [&] {
        QStringList ids;
        for (int r = 0; r < viewer.dsDocPozMarfaTM.recordCount(); ++r)
            ids << viewer.dsDocPozMarfaTM.displayText(r, viewer.dsDocPozMarfaTM.fieldIndex(QStringLiteral("id_tranz")));
        ids.sort();
        return ids;
    };

    db.exec(QStringLiteral("update doc_poz_marfa_tm set cant = 1 where id_tranz = 's03'")); // Apa 3 + 4 -> 3 + 1
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.dsScanareStocDoc.value(QStringLiteral("cant_scanata")).toDouble() == 4; }, 2500))
        << viewer.dsScanareStocDoc.value(QStringLiteral("articol")).toString().toStdString();

    db.exec(QStringLiteral("delete from doc_poz_marfa_tm where id_tranz = 's01'"));
    scan("s06", "D1", "AVZ_C", "111", 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanIds().contains(QStringLiteral("s06")); }, 2500));
    EXPECT_EQ(scanIds(), QStringList({"s02", "s03", "s04", "s05", "s05", "s06"}));
    EXPECT_TRUE(form.LabelUrmarire->text().isEmpty()) << form.LabelUrmarire->text().toStdString();

    // "Export scanari" writes what the viewer shows.
    const QString exported = home.filePath(QStringLiteral("scanari.csv"));
    testServices().saveAnswer = exported;
    QTest::mouseClick(form.ButtonExportScan, Qt::LeftButton);
    TwExportDataSet &exporter = *program.wExportDataSet;
    QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton);
    exporter.hide();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    EXPECT_TRUE(csv.startsWith("id_tranz,data_doc,tip_doc,nr_doc,cod_bare,cant,emitent,id_terminal,lot,data_expirare,articol\r\n"))
        << csv.left(200).toStdString();
    EXPECT_EQ(csv.count("\r\n"), 7);
    EXPECT_TRUE(csv.contains("s06,2024-05-10,AVZ_C,D1,111,3,ana,,,,Apa\r\n")) << csv.toStdString();
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// A probe the server refuses (here: a function it uses replaced by one that
// fails, for new connections) is no lost link: both lists are read and shown
// all the same, and the line says the server's message and that following
// stopped; no error box.
TEST_F(LiveScansTest, AProbeTheServerRefusesLeavesBothListsShownAndSaysTheServersMessage)
{
    db.exec(QStringLiteral("create function public.md5(text) returns text language plpgsql as "
                           "$$begin raise exception 'amprenta refuzata'; end$$; "
                           "alter database %1 set search_path = public, pg_catalog")
                .arg(db.name()));
    show(QDate(2024, 5, 10), "AVZ_C", "D1");
    EXPECT_EQ(viewer.dsScanareStocDoc.recordCount(), 5);
    EXPECT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 6);
    EXPECT_EQ(form.LabelAcoperire->text(),
              QStringLiteral("1 din 2 articole complete; 1 peste; 1 scanare cu cod necunoscut"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.LabelUrmarire->text().isEmpty(); }, 2500));
    EXPECT_EQ(form.LabelUrmarire->text(), QStringLiteral("Urmarirea scanarilor s-a oprit: amprenta refuzata"));
    for (const QLabel *line : {form.LabelAcoperire, form.LabelUrmarire})
        EXPECT_EQ(unreadable(line), QString());
    scan("s07", "D1", "AVZ_C", "111", 1);
    QTest::qWait(2000);
    EXPECT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 6); // not following any more
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// While a handler waits for a job of its own, the following holds: a scan
// made meanwhile shows once the wait is over, not inside it.
TEST_F(LiveScansTest, FollowingHoldsWhileAHandlerWaitsAndResumesAfter)
{
    show(QDate(2024, 5, 10), "AVZ_C", "D1");
    ASSERT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 6);
    ResultSet slow(&program.dmCon->conTez, QStringLiteral("select pg_sleep(2.5) as s"));
    const auto scanMeanwhile = once([] { return visibleProgressWindow() != nullptr; },
                                    [&] { scan("s08", "D1", "AVZ_C", "111", 1); });
    slow.open(); // two polls are due meanwhile
    EXPECT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.dsDocPozMarfaTM.recordCount() == 7; }, 2500));
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// Weighed goods scanned in parts: the server's sums are off by a rounding
// error (0.1 + 0.1 + 0.1 kg is 0.30000000000000004), and the viewer reads them
// as the store keeper does, 0,3 of 0,3: complete, the document complete, and
// heard so.
TEST_F(LiveScansTest, WeighedGoodsScannedInPartsTurnComplete)
{
    db.exec(QStringLiteral("insert into articol (articol, cod_bare, da_nu_stocabil) values "
                           "('Branza', '444', true), ('Faina', '555', true); "
                           "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, data_stoc) values "
                           "('2024-05-10', 'AVZ_C', 'K1', 'M1', '2024-05-10 08:00'); "
                           "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values "
                           "('2024-05-10', 'AVZ_C', 'K1', 1, 'Branza', 0.3), ('2024-05-10', 'AVZ_C', 'K1', 2, 'Faina', 1)"));
    scan("k1", "K1", "AVZ_C", "444", 0.1);
    scan("k2", "K1", "AVZ_C", "444", 0.1);
    scan("k3", "K1", "AVZ_C", "555", 0.7);
    scan("k4", "K1", "AVZ_C", "555", 0.2);
    show(QDate(2024, 5, 10), "AVZ_C", "K1");
    EXPECT_EQ(articlesShown(), QStringList({"Branza|0,3|0,2|444|Incomplet", "Faina|1|0,9|555|Incomplet"}));

    scan("k5", "K1", "AVZ_C", "444", 0.1);
    scan("k6", "K1", "AVZ_C", "555", 0.1);
    ASSERT_TRUE(scansShown(6));
    EXPECT_EQ(articlesShown(), QStringList({"Branza|0,3|0,3|444|Complet", "Faina|1|1|555|Complet"}));
    EXPECT_EQ(form.LabelAcoperire->text(), QStringLiteral("2 din 2 articole complete: document complet"));
    QTest::qWait(1500);
    EXPECT_EQ(played(), QStringList{QStringLiteral("beepGata.mp3")});
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// A first run whose sound download failed has no sound files. What the
// following would play is said in its line instead: a box would take the
// keyboard from the store keeper, who holds a scanner, and more would stack
// up while the polls go on.
TEST_F(LiveScansTest, ASoundThatCannotPlayIsSaidInTheFollowingLineNotInABox)
{
    for (const char *sound : {"beepGata.mp3", "beepERR.mp3"})
        ASSERT_TRUE(QFile::remove(home.filePath(QLatin1String(sound))));
    addNoteL1();
    show(QDate(2024, 5, 10), "AVZ_C", "L1");
    const auto lineSays = [&](const char *sound) {
        const QString line = QStringLiteral("Sunetul nu s-a putut reda: Cannot open ") + home.filePath(QLatin1String(sound));
        return QTest::qWaitFor([&] { return form.LabelUrmarire->text() == line; }, 2500);
    };

    scan("l2", "L1", "AVZ_C", "222", 1); // the last article complete
    EXPECT_TRUE(lineSays("beepGata.mp3")) << form.LabelUrmarire->text().toStdString();
    EXPECT_EQ(form.LabelAcoperire->text(), QStringLiteral("2 din 2 articole complete: document complet"));
    EXPECT_EQ(unreadable(form.LabelUrmarire), QString());
    scan("l3", "L1", "AVZ_C", "222", 1); // Lapte over
    EXPECT_TRUE(lineSays("beepERR.mp3")) << form.LabelUrmarire->text().toStdString();
    EXPECT_EQ(form.LabelAcoperire->text(), QStringLiteral("1 din 2 articole complete; 1 peste"));
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// The probe sees what the office changes besides the scans: a barcode given
// to an article, a line's quantity corrected, a line added, a service line
// too; each shows, with its marks and the document's line, within two
// intervals of the following.
TEST_F(LiveScansTest, WhatTheOfficeChangesOnTheDocumentIsFollowedToo)
{
    show(QDate(2024, 5, 10), "AVZ_C", "D1");
    ASSERT_EQ(articlesShown(), QStringList({"Apa|10|7|111|Incomplet", "Fara cod|1|0||Fara cod de bare", "Lapte|5|5|222|Complet",
                                            "Suc|0|2|333|Peste", "|0|1|999|Cod necunoscut"}));
    struct Change {
        const char *what;
        const char *sql;
        QStringList articles;
        const char *line;
    };
    const Change changes[] = {
        {"a new scan",
         "insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
         "values ('s20', '2024-05-10', 'AVZ_C', 'D1', '111', 3, 'ana')",
         {"Apa|10|10|111|Complet", "Fara cod|1|0||Fara cod de bare", "Lapte|5|5|222|Complet", "Suc|0|2|333|Peste",
          "|0|1|999|Cod necunoscut"},
         "2 din 2 articole complete; 1 peste; 1 scanare cu cod necunoscut"},
        {"a quantity corrected on a scan", "update doc_poz_marfa_tm set cant = 4 where id_tranz = 's02'",
         {"Apa|10|10|111|Complet", "Fara cod|1|0||Fara cod de bare", "Lapte|5|4|222|Incomplet", "Suc|0|2|333|Peste",
          "|0|1|999|Cod necunoscut"},
         "1 din 2 articole complete; 1 peste; 1 scanare cu cod necunoscut"},
        {"the unknown barcode given to an article", "update articol set cod_bare = '999' where articol = 'Fara cod'",
         {"Apa|10|10|111|Complet", "Fara cod|1|1|999|Complet", "Lapte|5|4|222|Incomplet", "Suc|0|2|333|Peste"},
         "2 din 3 articole complete; 1 peste"},
        {"a line's quantity edited",
         "update doc_poz set cant = 4 where data_doc = '2024-05-10' and tip_doc = 'AVZ_C' and nr_doc = 'D1' and articol = 'Lapte'",
         {"Apa|10|10|111|Complet", "Fara cod|1|1|999|Complet", "Lapte|4|4|222|Complet", "Suc|0|2|333|Peste"},
         "3 din 3 articole complete; 1 peste"},
        {"a line added", "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values ('2024-05-10', 'AVZ_C', 'D1', 4, 'Suc', 2)",
         {"Apa|10|10|111|Complet", "Fara cod|1|1|999|Complet", "Lapte|4|4|222|Complet", "Suc|2|2|333|Complet"},
         "4 din 4 articole complete: document complet"},
        {"a service line added", // nobody scans it: no mark, and the document stays complete
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) "
         "values ('2024-05-10', 'AVZ_C', 'D1', 5, 'Transport marfa', 1)",
         {"Apa|10|10|111|Complet", "Fara cod|1|1|999|Complet", "Lapte|4|4|222|Complet", "Suc|2|2|333|Complet",
          "Transport marfa|1|0||"},
         "4 din 4 articole complete: document complet"},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        db.exec(QString::fromUtf8(c.sql));
        // Two intervals, and a little for a poll under way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return articlesShown() == c.articles; }, 2 * 1000 + 500))
            << articlesShown().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(form.LabelAcoperire->text(), QString::fromUtf8(c.line));
    }
    QTest::qWait(1500);
    EXPECT_EQ(played(), QStringList{QStringLiteral("beepGata.mp3")});
    EXPECT_EQ(form.LabelUrmarire->text(), QString());
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}
