// Closing a window, or the program, while a read or a write it asked for
// waits on the server.
#include "app/u_wMenuWMS.h"
#include "data/dataset/Job.h"
#include "data/table/Error.h"
#include "documents/ReadWaitFixture.h"
#include "support/QuittingChild.h"
#include "ui/WmsApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

using namespace wms;

TEST_F(ReadWaitTest, ClosingTheWindowDuringAReadCancelsItAndLeavesNoWorkerBehind)
{
    browser.show();
    search(QDate(2024, 5, 8));
    const int rows = browser.dsDoc.recordCount();
    lockDocuments();
    QElapsedTimer waited;
    waited.start();
    const auto close = once([&] { return waited.elapsed() > 100; }, [&] {
        EXPECT_EQ(readThreadCount(), 1); // the read is on its way
        browser.close();
    });
    search(QDate(2024, 5, 1));

    EXPECT_FALSE(browser.isVisible());
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(browser.dsDoc.recordCount(), rows);
    // Nothing waits for the worker: it ends by itself a moment later.
    EXPECT_TRUE(QTest::qWaitFor([] { return readThreadCount() == 0 && jobs::running() == 0; }, 2000));
    EXPECT_TRUE(noOtherSessionWithin(5000));
    releaseDocuments();
}

TEST_F(ReadWaitTest, ClosingAnotherWindowDuringAReadLeavesIt)
{
    TmFilterDs &filter = *program.mFilterDs;
    filter.show();
    browser.show();
    QApplication::setActiveWindow(&browser); // the search is asked from here
    search(QDate(2024, 5, 8));
    const int rows = browser.dsDoc.recordCount();
    lockDocuments();
    QElapsedTimer waited;
    waited.start();
    const auto close = once([&] { return waited.elapsed() > 100; }, [&] { filter.close(); });
    const auto release = once([&] { return waited.elapsed() > 200; }, [&] { releaseDocuments(); });
    search(QDate(2024, 5, 1));
    EXPECT_FALSE(filter.isVisible());
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(browser.dsDoc.recordCount(), rows);
}

TEST_F(ReadWaitTest, QuittingTheProgramDuringAReadCancelsIt)
{
    // Each test runs in a process of its own: the quit ends only this one.
    search(QDate(2024, 5, 8));
    const int rows = browser.dsDoc.recordCount();
    lockDocuments();
    QElapsedTimer waited;
    waited.start();
    const auto quit = once([&] { return waited.elapsed() > 100; }, [] {
        EXPECT_EQ(readThreadCount(), 1);
        QCoreApplication::exit(0);
    });
    search(QDate(2024, 5, 1));
    EXPECT_EQ(browser.dsDoc.recordCount(), rows);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    // Nothing waits for the worker: it ends by itself a moment later.
    EXPECT_TRUE(QTest::qWaitFor([] { return readThreadCount() == 0 && jobs::running() == 0; }, 2000));
    EXPECT_TRUE(noOtherSessionWithin(5000));
    releaseDocuments();
}

// A read waited for inside another's wait (a timer's), both asked from the
// browser: closing the browser cancels both, and no progress window stays.
TEST_F(ReadWaitTest, ClosingTheWindowCancelsEveryReadWaitedForInItsName)
{
    browser.show();
    QApplication::setActiveWindow(&browser);
    search(QDate(2024, 5, 8));
    lockDocuments();
    ResultSet inner(&program.dmCon->conTez, QStringLiteral("select count(*) as n from doc"));
    bool innerCancelled = false;
    std::unique_ptr<QTimer> close;
    const auto nested = once([] { return readThreadCount() == 1; }, [&] {
        close = once([] { return readThreadCount() == 2; }, [&] { browser.close(); });
        try {
            inner.open();
        } catch (const Error &e) {
            innerCancelled = e.isCancelled();
        }
    });
    QElapsedTimer took;
    took.start();
    search(QDate(2024, 5, 1));
    EXPECT_LT(took.elapsed(), 3000); // not the lock's 10 s
    EXPECT_TRUE(innerCancelled);
    EXPECT_FALSE(inner.isOpen());
    EXPECT_EQ(visibleProgressWindow(), nullptr);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return jobs::running() == 0; }, 3000));
    releaseDocuments();
}

// The program, in a process of its own (this test binary asked to play it),
// quits as a user closes the menu while a listing date is held on the server
// by another session's lock: within two seconds, however long the lock
// holds, and without a word (the write's outcome is the quit's: the server
// rolls back what it had not committed).
TEST_F(ReadWaitTest, QuittingDuringAListingDateWriteKeepsTheQuitDeadline)
{
    if (qEnvironmentVariableIsSet("WMSXQ_QUIT_CHILD")) {
        program.wMenuWMS->show();
        browser.show();
        search(QDate(2024, 5, 8));
        const QByteArray nr = browser.dsDoc.value(QStringLiteral("nr_doc")).toString().toUtf8();
        Connection::exec(locker.get(), "begin", {});
        Connection::exec(locker.get(), "select 1 from doc where nr_doc = '" + nr + "' for update", {});
        const auto heldWrite = [this] {
            return db.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                          "and wait_event_type = 'Lock' and query ilike 'update%'"))
                   == QLatin1String("1");
        };
        const auto close = once(heldWrite, [this] {
            std::printf("closing\n");
            std::fflush(stdout);
            program.wMenuWMS->close(); // in the quiet moment before the progress window, as its close box does
        });
        QTimer::singleShot(0, &browser, [this] { QTest::mouseClick(form.Button3, Qt::LeftButton); });
        QApplication::exec();
        std::printf("errors: [%s]\n", qPrintable(testServices().errors.join(QLatin1Char('|'))));
        std::fflush(stdout);
        std::exit(static_cast<WmsApplication *>(qApp)->endJobs(3));
    }
    QProcess child;
    QByteArray said = startQuittingChild(child, "ReadWaitTest.QuittingDuringAListingDateWriteKeepsTheQuitDeadline", "closing");
    QElapsedTimer quitting;
    quitting.start();
    ASSERT_TRUE(said.contains("closing")) << said.toStdString();
    ASSERT_TRUE(child.waitForFinished(15000));
    EXPECT_LT(quitting.elapsed(), 2000);
    said += child.readAllStandardOutput();
    EXPECT_TRUE(said.contains("errors: []")) << said.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 3);
}
