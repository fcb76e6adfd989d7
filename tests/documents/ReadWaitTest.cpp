// Reads that take a while, against the real server: a lock on the documents
// holds the browser's read on the server for as long as the test wants.
#include "data/dataset/Job.h"
#include "data/table/Error.h"
#include "documents/ReadWaitFixture.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "scans/u_wVeziScanari.h"
#include "support/EventProbe.h"
#include "tools/u_mFilterDs.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolTip>
#include <libpq-fe.h>

using namespace wms;

TEST_F(ReadWaitTest, CancelInTheProgressWindowKeepsWhatWasShownAndEndsTheStatement)
{
    search(QDate(2024, 5, 8));
    browser.dsDoc.setFilter(QStringLiteral("tip_doc = 'AVZ_C'"));
    browser.dsDoc.setFiltered(true);
    browser.dsDoc.moveTo(2);
    ASSERT_TRUE(linesRead());
    const int rows = browser.dsDoc.recordCount();
    const QString current = browser.dsDoc.value(QStringLiteral("nr_doc")).toString();
    const int lines = browser.dsDocPoz.recordCount();
    ASSERT_EQ(rows, 5);

    lockDocuments();
    bool sawProgress = false;
    const auto cancel = once([] { return visibleProgressWindow() != nullptr; }, [&] {
        sawProgress = true;
        QProgressDialog *progress = visibleProgressWindow();
        EXPECT_TRUE(progress->isModal());
        EXPECT_TRUE(progress->labelText().contains(QLatin1String("randuri citite"))) << progress->labelText().toStdString();
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    });
    search(QDate(2024, 5, 1)); // returns once the read is cancelled

    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(browser.dsDoc.recordCount(), rows);
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), current);
    EXPECT_EQ(browser.dsDoc.filter(), QStringLiteral("tip_doc = 'AVZ_C'"));
    EXPECT_EQ(browser.dsDocPoz.recordCount(), lines);
    EXPECT_EQ(form.Grid1->model()->rowCount(), rows);
    EXPECT_EQ(visibleProgressWindow(), nullptr);
    EXPECT_TRUE(noOtherSessionWithin(5000)) << "the cancelled statement's session is still on the server";

    releaseDocuments();
    browser.dsDoc.setFiltered(false);
    search(QDate(2024, 5, 1)); // the next read works
    EXPECT_TRUE(testServices().errors.isEmpty());
    EXPECT_GT(browser.dsDoc.recordCount(), rows);
}

// A read of the lines that fails or is cancelled leaves no rows and says so,
// to the eye and to assistive tools; staying on the document, the next search
// reads them again.
TEST_F(ReadWaitTest, LinesWhoseReadFailedOrWasCancelledAreNoneAndReadAgain)
{
    const auto spoken = [&] {
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(browser.form().Grid3);
        return grid ? grid->text(QAccessible::Description) : QStringLiteral("(no accessible grid)");
    };
    browser.show();
    search(QDate(2024, 5, 8));
    moveTo(QStringLiteral("A1"));
    ASSERT_TRUE(linesRead());
    lockDocuments("doc_poz");
    moveTo(QStringLiteral("T1"));
    // A search cancelled (the list counts the lines too) leaves the list, and
    // the lines still on their way for the document under the cursor.
    const auto cancel = cancelOnceShown();
    search(QDate(2024, 5, 8));
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("T1"));
    EXPECT_EQ(browser.dsDocPoz.recordCount(), 0);
    EXPECT_EQ(browser.LinkGridToDataSourceBindSourceDB32->rowsNote(), QStringLiteral("Se citesc pozitiile..."));
    EXPECT_EQ(spoken(), QStringLiteral("Se citesc pozitiile..."));
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    releaseDocuments();
    ASSERT_TRUE(linesRead());
    EXPECT_EQ(browser.dsDocPoz.recordCount(), 1);

    search(QDate(2024, 5, 8));
    EXPECT_EQ(browser.dsDocPoz.recordCount(), 1);
    EXPECT_EQ(browser.dsDocPoz.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("T1"));
    EXPECT_TRUE(browser.LinkGridToDataSourceBindSourceDB32->rowsNote().isEmpty());
    EXPECT_TRUE(spoken().isEmpty());

    // A read the server stops on its own: its message, then moving back reads again.
    // Links kept for the next statement keep the settings they began with:
    // they are ended, as the idle time would end them.
    db.exec(QStringLiteral("alter database %1 set lock_timeout = '200ms'").arg(db.name()));
    endKeptLinks();
    lockDocuments("doc_poz");
    moveTo(QStringLiteral("A1"));
    ASSERT_TRUE(linesRead());
    EXPECT_EQ(browser.LinkGridToDataSourceBindSourceDB32->rowsNote(),
              QStringLiteral("Nu s-au putut citi: canceling statement due to lock timeout"));
    EXPECT_EQ(spoken(), QStringLiteral("Nu s-au putut citi: canceling statement due to lock timeout"));
    EXPECT_TRUE(testServices().errors.isEmpty()) << "a box would take the keyboard from whoever types";
    releaseDocuments();
    moveTo(QStringLiteral("T1"));
    moveTo(QStringLiteral("A1"));
    ASSERT_TRUE(linesRead());
    EXPECT_EQ(browser.dsDocPoz.recordCount(), 3);
}

// Right after a move, with the lines still held: the actions act on the
// document under the cursor, whatever the lines grid holds yet.
TEST_F(ReadWaitTest, PrintAndTheScanViewerActOnTheDocumentUnderTheCursorWhileItsLinesAreRead)
{
    QTemporaryDir workDir;
    const QString startFolder = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    browser.show();
    search(QDate(2024, 5, 8));
    moveTo(QStringLiteral("T1"));
    ASSERT_TRUE(linesRead());

    for (const char *action : {"print", "scans"}) {
        SCOPED_TRACE(action);
        moveTo(QStringLiteral("T1"));
        ASSERT_TRUE(linesRead());
        lockDocuments("doc_poz");
        moveTo(QStringLiteral("A1"));
        ASSERT_EQ(browser.dsDocPoz.rowsState(), ResultSet::Rows::Reading);
        QTimer::singleShot(400, [this] { releaseDocuments(); }); // the action's own read waits till then
        if (QByteArray(action) == "print") {
            QTest::mouseClick(form.Button2, Qt::LeftButton);
            QFile page(workDir.filePath(QStringLiteral("rap_gestionar.html")));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            EXPECT_TRUE(page.readAll().contains("Lapte")); // A1's; the transfer note holds none
        } else {
            QTest::mouseClick(form.ButtonVeziScanari, Qt::LeftButton);
            TwVeziScanari &viewer = *program.wVeziScanari;
            EXPECT_EQ(viewer.pNrDoc, QStringLiteral("A1"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.dsDocPozMarfaTM.recordCount() == 1; }, 5000));
            EXPECT_EQ(viewer.dsDocPozMarfaTM.value(QStringLiteral("id_tranz")).toString(), QStringLiteral("t1"));
            viewer.reject();
        }
        ASSERT_TRUE(linesRead());
        EXPECT_EQ(browser.dsDocPoz.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("A1"));
    }
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    QDir::setCurrent(startFolder);
}

TEST_F(ReadWaitTest, ATooltipComingAndGoingDuringAReadLeavesItAlone)
{
    browser.show();
    search(QDate(2024, 5, 8));
    const int rows = browser.dsDoc.recordCount();
    lockDocuments();
    QElapsedTimer waited;
    waited.start();
    const auto show = once([&] { return waited.elapsed() > 50; },
                           [&] { QToolTip::showText(browser.mapToGlobal(QPoint(20, 20)), QStringLiteral("tip"), &browser); });
    const auto hide = once([&] { return waited.elapsed() > 100; }, [] {
        EXPECT_TRUE(QToolTip::isVisible());
        QToolTip::hideText(); // the tip closes its window a moment later
    });
    const auto release = once([&] { return waited.elapsed() > 1000; }, [&] {
        EXPECT_FALSE(QToolTip::isVisible());
        releaseDocuments();
    });
    search(QDate(2024, 5, 1)); // the read ends when the lock goes, with its rows
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(browser.dsDoc.recordCount(), rows);
}

TEST_F(ReadWaitTest, ErrorOfAReadReachesTheHandlerWithTheServersMessage)
{
    search(QDate(2024, 5, 8));
    const int rows = browser.dsDoc.recordCount();
    // A statement the server stops on its own is an error, not a cancel by the user.
    lockDocuments();
    Connection::exec(locker.get(), "set lock_timeout = 0", {});
    db.exec(QStringLiteral("alter database %1 set lock_timeout = '200ms'").arg(db.name()));
    endKeptLinks(); // they keep the timeout they began with
    search(QDate(2024, 5, 1));
    ASSERT_EQ(testServices().errors.size(), 1);
    EXPECT_EQ(testServices().errors[0], QStringLiteral("canceling statement due to lock timeout."));
    EXPECT_EQ(browser.dsDoc.recordCount(), rows);
    releaseDocuments();
}

TEST(ReadWait, ManyRowsArriveWhileTheEventLoopKeepsTurning)
{
    ScratchDatabase db;
    Settings settings = companySettings(db);
    TdmCon dm(settings, testApplicationKey());
    // The rows come after a pause, so that the wait outlasts the progress window's delay.
    ResultSet rs(&dm.conTez, QStringLiteral("with pause as (select pg_sleep(0.5)) "
                                           "select g, md5(g::text) as t from pause, generate_series(1, 200000) g"));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    bool sawProgress = false;
    const auto probe = once([] { return visibleProgressWindow() != nullptr; }, [&] { sawProgress = true; });
    rs.open();
    EXPECT_EQ(rs.recordCount(), 200000);
    EXPECT_EQ(rs.value(QStringLiteral("t")).toString(), QStringLiteral("c4ca4238a0b923820dcc509a6f75849b"));
    EXPECT_GT(ticks, 10); // the timer kept firing while the rows were read
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(visibleProgressWindow(), nullptr);
}

TEST_F(ReadWaitTest, TextFromAnInputMethodDuringAReadArrivesAfterTheHandler)
{
    // An input method hands its text straight to the focused widget, past
    // the deferral of the user's input.
    search(QDate(2024, 5, 8));
    QLineEdit edit;
    edit.show();
    int changes = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changes; });
    lockDocuments();
    const auto type = once([] { return readThreadCount() == 1; }, [&] {
        for (const char *text : {"ni", "r"}) {
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromLatin1(text));
            QCoreApplication::sendEvent(&edit, &commit);
        }
        EXPECT_EQ(changes, 0) << "a handler ran inside the read's";
        releaseDocuments();
    });
    search(QDate(2024, 5, 1));
    EXPECT_EQ(changes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("nir"));
    EXPECT_EQ(changes, 2);
}

TEST_F(ReadWaitTest, DetailsAreReadAgainOnlyForAnotherRecordOrNewRows)
{
    search(QDate(2024, 5, 8));
    const auto reads = [&] {
        return db.exec(QStringLiteral("select coalesce(sum(seq_scan + coalesce(idx_scan, 0)), 0) from pg_stat_user_tables "
                                      "where relname = 'doc_poz'")).toLongLong();
    };
    const auto settled = [&] { // the statistics reach the view a moment after the read
        // A session kept for the next statement may hold its reads back from
        // the statistics for seconds; one that ends reports them at once.
        endKeptLinks();
        qint64 seen = reads();
        for (QDeadlineTimer until(3000); !until.hasExpired(); QTest::qWait(100))
            if (std::exchange(seen, reads()) == seen)
                break;
        return seen;
    };
    browser.dsDoc.setFilter(QStringLiteral("nr_doc like 'A%'"));
    browser.dsDoc.setFiltered(true);
    ASSERT_TRUE(linesRead());
    const QString first = browser.dsDoc.value(QStringLiteral("nr_doc")).toString();
    const qint64 before = settled();
    // Typed on: the same document stays the current one.
    browser.dsDoc.setFilter(QStringLiteral("nr_doc like '%1%'").arg(first));
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), first);
    EXPECT_EQ(settled(), before);
    EXPECT_EQ(browser.dsDocPoz.value(QStringLiteral("nr_doc")).toString(), first);

    search(QDate(2024, 5, 8)); // the same document, read anew: its lines too
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), first);
    EXPECT_GT(settled(), before);
}
