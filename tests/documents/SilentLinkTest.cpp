// Reads and writes over a link that goes silent, as a network that drops
// does: a forwarder to the test server stops passing anything on.
#include "data/dataset/Job.h"
#include "data/table/Error.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "scans/u_wVeziScanari.h"
#include "support/EventProbe.h"
#include "support/QuittingChild.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui/WmsApplication.h"
#include "ui_u_wDocumenteWMS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace wms;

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
#ifdef _WIN32
        FAIL() << "a signal freezes the proxy: there are none on Windows";
#else
        ::kill(pid_t(process_.processId()), SIGUSR1);
#endif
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
