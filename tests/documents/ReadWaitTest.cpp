// Reads that take a while, against the real server: a lock on the documents
// holds the browser's read on the server for as long as the test wants.
#include "app/u_wMenuWMS.h"
#include "data/dataset/Job.h"
#include "data/table/Error.h"
#include "documents/BrowserUnderLock.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "scans/u_wVeziScanari.h"
#include "support/EventProbe.h"
#include "tools/u_mFilterDs.h"
#include "ui/WmsApplication.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>
#include <QToolTip>
#include <csignal>
#include <libpq-fe.h>

using namespace wms;

namespace {

class ReadWaitTest : public BrowserUnderLock {
protected:
    // Server sessions on the company database besides the locker, the one
    // asking and the links the program keeps for its next statements.
    int otherSessions()
    {
        return db.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                      "and pid <> pg_backend_pid() and pid <> %1")
                           .arg(PQbackendPID(locker.get())))
                   .toInt()
               - program.dmCon->pool().idleCount();
    }
    // The program's sessions on the server, idle between statements, ended
    // by the server (the program finds them dead and replaces them).
    void endKeptLinks()
    {
        db.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() "
                               "and application_name = '%1' and state = 'idle'")
                    .arg(testApplicationKey()));
    }
    // A session ends on the server a moment after its client closes it.
    bool noOtherSessionWithin(int ms)
    {
        for (QDeadlineTimer deadline(ms); !deadline.hasExpired(); QTest::qWait(20))
            if (otherSessions() == 0)
                return true;
        return otherSessions() == 0;
    }

    // A click on the document's row, as the user moves.
    void moveTo(const QString &nr)
    {
        for (int row = 0; row < browser.dsDoc.recordCount(); ++row)
            if (browser.dsDoc.valueAt(row, 2).toString() == nr) {
                const QModelIndex cell = form.Grid1->model()->index(row, 0);
                form.Grid1->scrollTo(cell);
                QTest::mouseClick(form.Grid1->viewport(), Qt::LeftButton, {}, form.Grid1->visualRect(cell).center());
            }
    }

    // A click on the progress window's Cancel, once it shows.
    static std::unique_ptr<QTimer> cancelOnceShown()
    {
        return once([] { return visibleProgressWindow() != nullptr; },
                    [] { QTest::mouseClick(visibleProgressWindow()->findChild<QPushButton *>(), Qt::LeftButton); });
    }

};

} // namespace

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

TEST_F(ReadWaitTest, ErrorOfAReadReachesTheHandlerWithTheServersMessage)
{
    search(QDate(2024, 5, 8));
    const int rows = browser.dsDoc.recordCount();
    // A statement the server stops on its own is an error, not a cancel by the user.
    lockDocuments();
    Connection::exec(locker.get(), "set lock_timeout = 0", {});
    db.exec(QStringLiteral("alter database %1 set lock_timeout = '200ms'").arg(db.name()));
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

namespace {

// A forwarder to the test server that goes silent on demand, as a network
// that drops does.
class FreezingProxy {
public:
    FreezingProxy()
    {
        process_.start(QStringLiteral("python3"), {QStringLiteral(WMSXQ_TESTS_DIR "/support/freezing_proxy.py"),
                                                  QString::number(testServer({}).port)});
        process_.waitForReadyRead(10000);
        port_ = process_.readLine().trimmed().toInt();
        EXPECT_GT(port_, 0) << process_.readAllStandardError().toStdString();
    }
    ~FreezingProxy() { stop(); }
    int port() const { return port_; }
    void freeze()
    {
        ASSERT_GT(process_.processId(), 0);
        ::kill(pid_t(process_.processId()), SIGUSR1);
    }
    void stop() // its connections close: what waited on them ends
    {
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess process_;
    int port_ = 0;
};

struct SilentServer {
    ScratchDatabase db;
    Settings settings = companySettings(db);
    TdmCon dm{settings, testApplicationKey()};
    FreezingProxy proxy;
    QTemporaryFile passfile;
    ResultSet rs{&dm.conTez, QStringLiteral("select pg_sleep(60) as s")};
    SilentServer()
    {
        // The password, for the proxy's port.
        const ConnectionSettings direct = testServer({});
        QFile original(direct.passfile);
        EXPECT_TRUE(original.open(QIODevice::ReadOnly) && passfile.open());
        passfile.write(original.readAll().replace(':' + QByteArray::number(direct.port) + ':',
                                                  ':' + QByteArray::number(proxy.port()) + ':'));
        passfile.close();
        ConnectionSettings viaProxy = dm.conTez.settings();
        viaProxy.port = proxy.port();
        viaProxy.passfile = passfile.fileName();
        dm.conTez.setSettings(viaProxy);
    }

    // Opens rs, and what the wait does once the read is under way: the time
    // from that action to the open's end.
    qint64 openAnd(bool whileConnecting, const std::function<void()> &action)
    {
        if (whileConnecting)
            proxy.freeze(); // the connection is taken and never answered
        QElapsedTimer sinceAction;
        const auto act = once([] { return visibleProgressWindow() != nullptr; }, [&] {
            if (!whileConnecting)
                proxy.freeze(); // the statement runs; the cancel request will find no one
            sinceAction.start();
            action();
        });
        EXPECT_THROW(rs.open(), Cancelled);
        return sinceAction.elapsed();
    }
};

} // namespace

TEST(ReadWait, CancelAnswersAtOnceWhenTheServerNoLongerDoes)
{
    for (const bool whileConnecting : {true, false}) {
        SilentServer server;
        const qint64 took = server.openAnd(whileConnecting, [] {
            QTest::mouseClick(visibleProgressWindow()->findChild<QPushButton *>(), Qt::LeftButton);
        });
        // Left to the connect timeout or to an unanswered cancel request, the
        // window would wait for 15 s or for ever.
        EXPECT_LT(took, 1500) << whileConnecting;
        EXPECT_EQ(visibleProgressWindow(), nullptr);
        server.proxy.stop();
        for (QDeadlineTimer until(5000); readThreadCount() > 0 && !until.hasExpired();)
            QTest::qWait(20);
        EXPECT_EQ(readThreadCount(), 0) << whileConnecting;
    }
}

TEST(ReadWait, QuittingWhileTheServerNoLongerAnswersEndsAtOnce)
{
    SilentServer server;
    const qint64 took = server.openAnd(false, [] { QCoreApplication::exit(0); });
    EXPECT_LT(took, 1500);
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

// The scan viewer following its document over a link gone silent: hiding it
// and destroying it wait for none of its reads.
TEST(ReadWait, ClosingTheScanViewerWithItsReadsStuckReturnsAtOnce)
{
    SilentServer server;
    Settings settings = server.settings;
    settings.scans.refreshSeconds = 1;
    auto viewer = std::make_unique<TwVeziScanari>(server.dm, settings);
    testServices().clear();
    viewer->showFor({QDate(2024, 5, 10), QStringLiteral("AVZ_C"), QStringLiteral("D1")});
    ASSERT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    server.proxy.freeze();
    ASSERT_TRUE(QTest::qWaitFor([] { return readThreadCount() >= 1; }, 3000)); // a poll on its way, and stuck
    QTest::qWait(200);
    QElapsedTimer took;
    took.start();
    viewer->reject();
    EXPECT_LT(took.elapsed(), 50);
    took.restart();
    viewer.reset();
    EXPECT_LT(took.elapsed(), 50);
    EXPECT_GE(readThreadCount(), 1); // left to end by themselves
    server.proxy.stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return readThreadCount() == 0; }, 5000));
}

// The listing date written while the link goes: before the commit, the
// network's error, and nothing saved; while the commit waits for its answer,
// the truth: nobody can tell, and it is never said saved. The windows paint
// meanwhile, and the write's progress window offers no Cancel.
TEST(ReadWait, AListingDateWhoseLinkGoesIsNeverReportedSaved)
{
    for (const bool duringCommit : {false, true}) {
        SCOPED_TRACE(duringCommit);
        SilentServer server;
        server.db.exec(testFile(QStringLiteral("documents/listing_rules.sql")));
        // The commit takes a second on the server, or the row is held by another session.
        server.db.exec(QStringLiteral("create function slow_commit() returns trigger language plpgsql as "
                                      "$$begin perform pg_sleep(1); return null; end$$; "
                                      "create constraint trigger slow_commit after update on doc deferrable initially deferred "
                                      "for each row execute function slow_commit()"));
        setWorkPoint(server.dm, QStringLiteral("PL1"));
        TwDocumenteWMS browser(server.dm, testServices());
        browser.show();
        browser.form().DateEdit1->setDate(QDate(2024, 5, 8));
        QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
        ASSERT_GT(browser.dsDoc.recordCount(), 0);
        const QString nr = browser.dsDoc.value(QStringLiteral("nr_doc")).toString();
        const PgConnHandle holder = server.db.connection().connect();
        if (!duringCommit) {
            Connection::exec(holder.get(), "begin", {});
            Connection::exec(holder.get(), "select 1 from doc where nr_doc = '" + nr.toUtf8() + "' for update", {});
        }
        testServices().clear();
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        bool cancelOffered = true;
        const auto cut = once([] { return visibleProgressWindow() != nullptr; }, [&] {
            const auto *button = visibleProgressWindow()->findChild<QPushButton *>();
            cancelOffered = button && button->isVisible();
            server.proxy.stop(); // the link goes
        });
        QTest::mouseClick(browser.form().Button3, Qt::LeftButton);
        if (!duringCommit)
            Connection::exec(holder.get(), "commit", {});

        EXPECT_GT(ticks, 20);
        EXPECT_FALSE(cancelOffered);
        ASSERT_EQ(testServices().errors.size(), 1);
        const QString error = testServices().errors[0];
        EXPECT_TRUE(error.startsWith(QLatin1String("Serverul nu raspunde.\n"))) << error.toStdString();
        EXPECT_EQ(error.contains(QLatin1String("\nNu se stie daca data listarii a fost salvata")), duringCommit)
            << error.toStdString();
        EXPECT_TRUE(testServices().messages.isEmpty());
        EXPECT_TRUE(browser.dsDoc.isNull(QStringLiteral("data_listare")));
        EXPECT_EQ(browser.dsDoc.state(), DataSet::State::Browse);
        // What the server kept: nothing, or (unknown to the program) the stamp.
        const auto stamped = [&] {
            return server.db.exec(QStringLiteral("select count(*) from doc where data_listare is not null")) == QLatin1String("1");
        };
        if (duringCommit)
            EXPECT_TRUE(QTest::qWaitFor(stamped, 5000));
        else {
            QTest::qWait(1500);
            EXPECT_FALSE(stamped());
        }
        browser.hide();
    }
}

// A listing date still connecting (the link gone silent before it): nothing
// has been sent, so the progress window offers Cancel, and Cancel stops it at
// once: no error, the list as it was, and nothing written.
TEST(ReadWait, AListingDateStillConnectingIsStoppedByCancelWithNothingWritten)
{
    SilentServer server;
    server.db.exec(testFile(QStringLiteral("documents/listing_rules.sql")));
    setWorkPoint(server.dm, QStringLiteral("PL1"));
    TwDocumenteWMS browser(server.dm, testServices());
    browser.show();
    browser.form().DateEdit1->setDate(QDate(2024, 5, 8));
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
    ASSERT_GT(browser.dsDoc.recordCount(), 0);
    testServices().clear();
    server.dm.pool().close(); // no link kept from the search: the write connects anew
    server.proxy.freeze();    // the write's connection is taken and never answered
    bool cancelOffered = false;
    QElapsedTimer sinceCancel;
    const auto cancel = once([] { return visibleProgressWindow() != nullptr; }, [&] {
        auto *button = visibleProgressWindow()->findChild<QPushButton *>();
        cancelOffered = button && button->isVisible();
        sinceCancel.start();
        if (cancelOffered)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            server.proxy.stop(); // nothing else would end it before the connect timeout
    });
    QTest::mouseClick(browser.form().Button3, Qt::LeftButton);
    EXPECT_TRUE(cancelOffered);
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(testServices().messages.isEmpty());
    EXPECT_EQ(visibleProgressWindow(), nullptr);
    EXPECT_TRUE(browser.dsDoc.isNull(QStringLiteral("data_listare")));
    EXPECT_EQ(browser.dsDoc.state(), DataSet::State::Browse);
    server.proxy.stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return jobs::running() == 0; }, 5000));
    EXPECT_EQ(server.db.exec(QStringLiteral("select count(*) from doc where data_listare is not null")), QStringLiteral("0"));
    browser.hide();
}

namespace {

// Starts this test binary as a child that plays the program in the test
// named (WMSXQ_QUIT_CHILD), and waits until it says marker or ends: what it
// said, with its errors when it did not say marker.
QByteArray startQuittingChild(QProcess &child, const char *test, const char *marker)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WMSXQ_QUIT_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    QByteArray said;
    QTest::qWaitFor([&] {
        said += child.readAllStandardOutput();
        return said.contains(marker) || child.state() == QProcess::NotRunning;
    }, 20000);
    if (!said.contains(marker))
        said += child.readAllStandardError();
    return said;
}

} // namespace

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

// Quitting with a read left behind on a silent link, its cancel request
// unanswered: the process ends within two seconds, with its exit code. The
// program runs in a process of its own (this test binary, asked to play it).
TEST(ReadWait, QuittingWithJobsStuckOnASilentLinkEndsWithinTwoSeconds)
{
    if (qEnvironmentVariableIsSet("WMSXQ_QUIT_CHILD")) {
        SilentServer server;
        server.openAnd(false, [] { QTest::mouseClick(visibleProgressWindow()->findChild<QPushButton *>(), Qt::LeftButton); });
        std::printf("quitting %d\n", jobs::running());
        std::fflush(stdout);
        std::exit(static_cast<WmsApplication *>(qApp)->endJobs(3));
    }
    QProcess child;
    const QByteArray said = startQuittingChild(child, "ReadWait.QuittingWithJobsStuckOnASilentLinkEndsWithinTwoSeconds", "quitting");
    QElapsedTimer quitting;
    quitting.start();
    ASSERT_TRUE(said.contains("quitting")) << said.toStdString();
    EXPECT_FALSE(said.contains("quitting 0")) << "nothing was left running to end";
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_LT(quitting.elapsed(), 2000);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 3);
}
