/*
 * Gives every live scan test a Program built against a scratch company database, with the scan
 * viewer polling once a second and its settings file in a temporary home. Members are built in
 * declaration order: the test clock is fixed, then the database is filled, then the Program is
 * built on both. Only after that does the constructor body log in, set the Romanian locale and
 * create the sound files. Helpers insert scans the way the handhelds do, wait for the viewer to
 * show them and read back the grid rows, the sounds asked for and the count of article-list reads
 * on the server.
 */
#pragma once

#include "app/Program.h"
#include "config/Settings.h"
#include "scans/u_wVeziScanari.h"
#include "sound/u_mProc.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui_u_wVeziScanari.h"

#include <QFile>
#include <QLocale>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The scan viewer following one document of a company that holds the
// contract's columns alone, looking every second; the sounds it plays are
// recorded, not heard.
class LiveScansTest : public ::testing::Test {
protected:
    // Derived fixtures can pass another value; the counted tests pass 0.
    explicit LiveScansTest(int idleSeconds = wms::Settings().idleSeconds) : idleSeconds(idleSeconds)
    {
        // The grid shows numbers in this locale, so the expected rows read "0,3", not "0.3". The
        // destructor restores the system locale.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        actAsLoggedIn(program, QStringLiteral("PL1"));
        testServices().home = home.path();
        // Creates empty files under the two sound names so playback can find them. A test removes
        // them to get a "Cannot open" message instead.
        for (const char *sound : {"beepGata.mp3", "beepERR.mp3"}) {
            QFile file(home.filePath(QLatin1String(sound)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // Closes the viewer before the members it depends on are destroyed, and undoes the global
    // locale and home changes for the next test.
    ~LiveScansTest() override
    {
        viewer.reject();
        QLocale::setDefault(QLocale::system());
        testServices().home.clear();
    }

    // Builds on the company settings of this database. The settings file is placed in the
    // temporary home, where the tests reload it to check the follow flag was saved.
    static wms::Settings followingEverySecond(const ScratchDatabase &db, const QString &file, int idleSeconds)
    {
        wms::Settings s = companySettings(db);
        s.scans.refreshSeconds = 1;
        s.file = file;
        s.idleSeconds = idleSeconds;
        return s;
    }

    void show(const QDate &day, const char *type, const char *number)
    {
        viewer.showFor({day, QString::fromLatin1(type), QString::fromLatin1(number)});
    }

    // The row is dated 2024-05-01 for document N1 and 2024-05-10 for any other document, and
    // always has emitent 'ana'. The arguments go into the statement text as they are.
    void scan(const char *id, const char *doc, const char *type, const char *barcode, double quantity)
    {
        db.exec(QStringLiteral("insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                               "values ('%1', '%2', '%3', '%4', '%5', %6, 'ana')")
                    .arg(QLatin1String(id), QLatin1String(doc == QLatin1String("N1") ? "2024-05-01" : "2024-05-10"),
                         QLatin1String(type), QLatin1String(doc), QLatin1String(barcode))
                    .arg(quantity));
    }

    // Reads of the article list, counted on the server: its function wrapped
    // in one that counts its calls. The probe reads the same tables, but
    // never calls it.
    void countArticleListReads()
    {
        // Renames the server's function and puts in its place a wrapper with the same signature
        // and row type. The wrapper bumps a sequence and then returns the original's rows. Call it
        // before show so every read is counted.
        db.exec(QStringLiteral(
            "create sequence article_list_reads; "
            "alter function o_q_scanare_stoc_doc(date, text, text) rename to o_q_scanare_stoc_doc_counted; "
            "create function o_q_scanare_stoc_doc(p_data_doc date, p_tip_doc text, p_nr_doc text) "
            "returns table (data_doc date, tip_doc varchar(7), nr_doc varchar(15), articol varchar(200), "
            "               cant double precision, cant_scanata double precision, cod_bare varchar(48), "
            "               locatie_linie varchar(10), locatie_agg text) "
            "language plpgsql as $$begin "
            "    perform nextval('article_list_reads'); "
            "    return query select * from o_q_scanare_stoc_doc_counted(p_data_doc, p_tip_doc, p_nr_doc); "
            "end$$"));
    }
    // is_called stays false until the first nextval, so no read yet gives 0 rather than the
    // sequence's start value. The sequence exists only after countArticleListReads.
    qint64 articleListReads()
    {
        return db.exec(QStringLiteral("select case when is_called then last_value else 0 end from article_list_reads"))
            .toLongLong();
    }

    // A goods-out note of 2 Apa and 1 Lapte, its Apa scanned.
    void addNoteL1()
    {
        db.exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, data_stoc) values "
                               "('2024-05-10', 'AVZ_C', 'L1', 'M1', '2024-05-10 08:00'); "
                               "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values "
                               "('2024-05-10', 'AVZ_C', 'L1', 1, 'Apa', 2), ('2024-05-10', 'AVZ_C', 'L1', 2, 'Lapte', 1)"));
        scan("l1", "L1", "AVZ_C", "111", 2);
    }

    // Waits up to 2.5 s: one poll interval plus time for a query under way.
    bool scansShown(int count)
    {
        return QTest::qWaitFor([&] { return viewer.dsDocPozMarfaTM.recordCount() == count; }, 2500);
    }

    // The articles as the grid shows them: its cells, then the row's mark.
    QStringList articlesShown() const
    {
        QStringList rows;
        const QAbstractItemModel *model = form.Grid3->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            // The mark is the row tooltip up to its first colon, so "Incomplet: ..." reads
            // "Incomplet" and an empty tooltip adds an empty last cell.
            cells << model->index(row, 0).data(Qt::ToolTipRole).toString().section(QLatin1Char(':'), 0, 0);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The sounds played, in order.
    QStringList played() const
    {
        QStringList names;
        // Each sourceChanged call carries the new source first. Empty URLs are skipped, and only
        // file names are kept.
        for (const QList<QVariant> &call : plays)
            if (const QUrl url = call.at(0).toUrl(); !url.isEmpty())
                names << url.fileName();
        return names;
    }

    const int idleSeconds;
    QTemporaryDir home;
    // Initialized before db and program, so both are built under the fixed clock.
    bool clockStarted = testServices().startAt(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    ScratchDatabase db{ScratchDatabase::Schema{repositoryFile(QStringLiteral("db/contract/company.sql"))},
                       testFile(QStringLiteral("scans/scans.sql"))};
    Program program{followingEverySecond(db, home.filePath(QStringLiteral("wWmsXQ.ini")), idleSeconds), testServices(),
                    testApplicationKey()};
    TwVeziScanari &viewer = *program.wVeziScanari;
    Ui::TwVeziScanari &form = viewer.form();
    // Declared last so the spy attaches to the media player of a Program that already exists.
    QSignalSpy plays{&program.mProc->MediaPlayer1, &QMediaPlayer::sourceChanged};
};
