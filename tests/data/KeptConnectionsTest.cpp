#include "data/pg/ConnectionPool.h"
#include "data/table/Error.h"
#include "data/dataset/Job.h"
#include "data/pg/StatementJob.h"
#include "data/pg/ResultSet.h"
#include "support/TestDb.h"

#include <QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <set>

using namespace wms;
using namespace std::chrono_literals;

namespace {

// Statements over a pool of their own, each link named so that the server's
// list of sessions tells them from every other test's.
class KeptConnectionsTest : public ::testing::Test {
protected:
    explicit KeptConnectionsTest(std::chrono::milliseconds idle = 30s) : pool(std::make_shared<ConnectionPool>(idle))
    {
        ConnectionSettings s = db.settings();
        s.applicationName = QStringLiteral("wms-kept-%1").arg(db.name());
        connection = Connection(s, pool);
    }

    // The server process that ran the statement.
    int backend(Connection &c)
    {
        ResultSet rs(&c, QStringLiteral("select pg_backend_pid() as pid"));
        rs.open();
        return rs.value(QStringLiteral("pid")).toInt();
    }
    int backend() { return backend(connection); }
    int sessionsOnServer()
    {
        return db.exec(QStringLiteral("select count(*) from pg_stat_activity where application_name = '%1'")
                           .arg(connection.settings().applicationName))
            .toInt();
    }
    // A session ends on the server a moment after its client closes it.
    bool sessionsOnServerBecome(int count, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return sessionsOnServer() == count; }, ms);
    }

    ScratchDatabase db{testFile(QStringLiteral("data/documents.sql"))};
    std::shared_ptr<ConnectionPool> pool;
    Connection connection;
};

class ShortIdleTime : public KeptConnectionsTest {
protected:
    ShortIdleTime() : KeptConnectionsTest(1s) {}
};

// Reads started together, each on the link it took; finished when this returns.
std::vector<int> backendsOfReadsAtOnce(Connection &c, int reads)
{
    std::vector<std::unique_ptr<ResultSet>> sets;
    std::vector<std::unique_ptr<ResultSet::QuietRead>> running;
    QObject context;
    for (int i = 0; i < reads; ++i) {
        sets.push_back(std::make_unique<ResultSet>(&c, QStringLiteral("select pg_backend_pid() as pid from pg_sleep(0.3)")));
        running.push_back(sets.back()->startQuietRead(&context, [] {}));
    }
    std::vector<int> backends;
    for (size_t i = 0; i < running.size(); ++i) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return running[i]->isFinished(); }, 10000));
        const Table rows = running[i]->take();
        backends.push_back(rows.column(0).value(0).toInt());
    }
    return backends;
}

} // namespace

// The next statement to the same place runs on the link the last one used;
// another database, role or SSL mode is another place. Without a pool, or
// with an idle time of 0, every statement has a link of its own, as before.
TEST_F(KeptConnectionsTest, TheNextStatementToTheSamePlaceRunsOnTheLinkKept)
{
    const int first = backend();
    EXPECT_EQ(pool->idleCount(), 1);
    EXPECT_EQ(backend(), first);
    ResultSet write(&connection, QStringLiteral("select * from doc"));
    write.setUpdatingTable(QStringLiteral("doc"), {"data_doc", "tip_doc", "nr_doc"});
    write.open();
    write.edit();
    write.setValue(QStringLiteral("partener"), QStringLiteral("Client Doi"));
    write.post(); // a write commits and leaves its link idle: kept too
    EXPECT_EQ(backend(), first);
    EXPECT_EQ(sessionsOnServer(), 1);

    ConnectionSettings otherDatabase = connection.settings(), otherRole = otherDatabase, verified = otherDatabase;
    otherDatabase.database = QStringLiteral("postgres");
    otherRole.user = QStringLiteral("postgres"); // has no password in the passfile: refused
    verified.sslMode = QStringLiteral("verify-ca");
    verified.sslRootCert = testRootCert();
    Connection elsewhere(otherDatabase, pool), asAnother(otherRole, pool), checked(verified, pool);
    EXPECT_NE(backend(elsewhere), first);
    EXPECT_THROW(backend(asAnother), Error);
    EXPECT_NE(backend(checked), first);
    EXPECT_EQ(backend(), first);
    EXPECT_EQ(pool->idleCount(), 3);

    Connection unpooled(connection.settings());
    Connection idleTimeZero(connection.settings(), std::make_shared<ConnectionPool>(0s));
    for (Connection *c : {&unpooled, &idleTimeZero}) {
        const int once = backend(*c);
        EXPECT_NE(backend(*c), once);
    }
}

// Jobs that run at once each take a link of their own; a few stay kept, and
// the next jobs at once run on those.
TEST_F(KeptConnectionsTest, ReadsAtOnceEachTakeTheirOwnLinkAndAFewAreKept)
{
    const std::vector<int> five = backendsOfReadsAtOnce(connection, 5);
    EXPECT_EQ(std::set<int>(five.begin(), five.end()).size(), 5u);
    EXPECT_EQ(pool->idleCount(), ConnectionPool::maxIdlePerPlace);
    EXPECT_TRUE(sessionsOnServerBecome(ConnectionPool::maxIdlePerPlace));

    const std::vector<int> three = backendsOfReadsAtOnce(connection, 3);
    EXPECT_EQ(std::set<int>(three.begin(), three.end()).size(), 3u);
    for (const int pid : three)
        EXPECT_NE(std::find(five.begin(), five.end(), pid), five.end()) << pid << " is a new link";
}

// A statement that fails, or leaves a transaction open, closes its link:
// the next statement has a new one.
TEST_F(KeptConnectionsTest, AFailureOrATransactionLeftOpenClosesTheLink)
{
    const struct {
        const char *what;
        std::function<void(pg_conn *)> work;
    } cases[] = {
        {"a statement the server refuses", [](pg_conn *conn) { Connection::exec(conn, "select 1 / 0", {}); }},
        {"a transaction left open", [](pg_conn *conn) { Connection::exec(conn, "begin", {}); }},
        {"a failed transaction", [](pg_conn *conn) {
             Connection::exec(conn, "begin", {});
             try {
                 Connection::exec(conn, "select 1 / 0", {});
             } catch (const Error &) {
             } // left to its state: failed, not ended
         }},
    };
    for (const auto &c : cases) {
        const int kept = backend();
        ASSERT_EQ(pool->idleCount(), 1) << c.what;
        const auto job = statementJob(connection, QStringLiteral("test"),
                                        [work = c.work](pg_conn *conn, JobState &) { work(conn); });
        try {
            job->run();
        } catch (const Error &) {
        }
        EXPECT_EQ(pool->idleCount(), 0) << c.what;
        EXPECT_NE(backend(), kept) << c.what;
    }
}

// A read in the background cancelled while its rows stream in: its link is
// closed, with whatever of its result was still on the way, and the next
// statement, on the link still kept, gets its own rows.
TEST_F(KeptConnectionsTest, ACancelledReadLeavesNothingOnALinkThatIsReused)
{
    const std::vector<int> kept = backendsOfReadsAtOnce(connection, 2);
    ASSERT_EQ(pool->idleCount(), 2);
    // 2,000 rows come, then the server waits half a minute for the rest.
    ResultSet streaming(&connection, QStringLiteral("select g, md5(g::text) as t from generate_series(1, 4000) g "
                                                    "where g <= 2000 or pg_sleep(30) is not null"));
    QObject context;
    const auto read = streaming.startQuietRead(&context, [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return pool->idleCount() == 1; }, 5000)); // it took one
    QTest::qWait(300);                                                            // its first rows are in
    read->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read->isFinished(); }, 5000));
    EXPECT_THROW(read->take(), Cancelled);
    EXPECT_EQ(pool->idleCount(), 1);
    EXPECT_TRUE(sessionsOnServerBecome(1));

    ResultSet next(&connection, QStringLiteral("select 'own' as mine, pg_backend_pid() as pid"));
    next.open();
    ASSERT_EQ(next.recordCount(), 1);
    EXPECT_EQ(next.value(QStringLiteral("mine")).toString(), QStringLiteral("own"));
    EXPECT_NE(std::find(kept.begin(), kept.end(), next.value(QStringLiteral("pid")).toInt()), kept.end());
    EXPECT_EQ(pool->idleCount(), 1);
}

// A kept link whose session the server ended while it was idle (a restart,
// an administrator, an idle-session timeout) is found dead before use,
// without asking the server, and closed unused: the statement, a write too,
// runs once on a new link and no error comes.
TEST_F(KeptConnectionsTest, AKeptLinkTheServerEndedIsReplacedBeforeAnythingIsSent)
{
    db.exec(QStringLiteral("create table landed (n integer)"));
    const auto endedByTheServer = [&](int pid) {
        db.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        ASSERT_TRUE(sessionsOnServerBecome(0));
        ASSERT_EQ(pool->idleCount(), 1);
    };
    const int before = backend();
    endedByTheServer(before);
    const int read = backend();
    EXPECT_NE(read, before);

    endedByTheServer(read);
    runWriteJob(connection, QStringLiteral("insert"), [](pg_conn *conn, bool &committing) {
        committing = true;
        Connection::exec(conn, "insert into landed values (1)", {});
    });
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from landed")), QStringLiteral("1"));
    EXPECT_EQ(pool->idleCount(), 1);
    EXPECT_EQ(sessionsOnServer(), 1);
}

// The disconnected mode: once the idle time has passed, the program holds
// no session on the server; closing the pool, as quitting does, ends them at once.
TEST_F(ShortIdleTime, NoSessionStaysOnTheServerOnceTheIdleTimeHasPassed)
{
    backendsOfReadsAtOnce(connection, 2);
    EXPECT_EQ(sessionsOnServer(), 2);
    EXPECT_TRUE(sessionsOnServerBecome(0, 3000));
    EXPECT_EQ(pool->idleCount(), 0);

    backend();
    EXPECT_EQ(sessionsOnServer(), 1);
    pool->close();
    EXPECT_EQ(pool->idleCount(), 0);
    EXPECT_TRUE(sessionsOnServerBecome(0, 2000));
    backend(); // from then on nothing is kept
    EXPECT_EQ(pool->idleCount(), 0);
    EXPECT_TRUE(sessionsOnServerBecome(0, 2000));
}

// While held, links are kept even at an idle time of 0; once let go, they close.
TEST(ConnectionPoolHold, KeepsLinksAtAnIdleTimeOfZeroOnlyWhileHeld)
{
    ScratchDatabase db;
    const auto pool = std::make_shared<ConnectionPool>(0s);
    Connection connection(db.settings(), pool);
    const auto pid = [&] {
        ResultSet rs(&connection, QStringLiteral("select pg_backend_pid() as pid"));
        rs.open();
        return rs.value(QStringLiteral("pid")).toInt();
    };
    {
        const ConnectionPool::Hold held(*pool);
        const int first = pid();
        EXPECT_EQ(pid(), first);
        EXPECT_EQ(pool->idleCount(), 1);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return pool->idleCount() == 0; }, 1000));
    pid();
    EXPECT_EQ(pool->idleCount(), 0);
}
