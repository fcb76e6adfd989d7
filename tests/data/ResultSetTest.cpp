/*
 * Tests ResultSet against a scratch PostgreSQL database. They cover declared fields checked on
 * open, parameters bound as typed values, filters and the current record kept across refresh, and
 * no session held between statements. They also cover a detail set that follows its master through
 * background reads, and errors that carry a kind and a SQLSTATE. Several tests install a JobWaiter
 * with jobs::setWaiter to decide what happens while a read runs, then reset it to nullptr so later
 * code blocks as usual. Jobs are also checked on their own for status and progress.
 */
#include "data/ResultSetFixture.h"
#include "data/dataset/Job.h"
#include "data/pg/StatementJob.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace wms;

TEST_F(ResultSetTest, DeclaredFieldsMustAllComeBackWithTheirKind)
{
    // docFields declares five fields, each of which open checks for presence and kind.
    ResultSet docs(&db.connection(), QString::fromUtf8(docSql), docFields);
    docs.open();
    EXPECT_EQ(docs.recordCount(), 3);
    ASSERT_EQ(docs.fields().size(), 5u); // the undeclared column is dropped
    EXPECT_EQ(docs.value(QStringLiteral("data_doc")).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(docs.value(QStringLiteral("partener")).toString(), QStringLiteral("Client Unu"));
    EXPECT_TRUE(docs.isNull(QStringLiteral("data_listare")));

    FieldDefs missing = docFields;
    missing.push_back(textField("no_such_field", 10));
    ResultSet withMissing(&db.connection(), QString::fromUtf8(docSql), missing);
    // A declared field the query lacks makes open throw with that field's name in the message, and
    // the set stays closed and empty.
    EXPECT_TRUE(messageOf([&] { withMissing.open(); }).contains(QLatin1String("no_such_field")));
    EXPECT_FALSE(withMissing.isOpen());
    EXPECT_EQ(withMissing.recordCount(), 0);

    FieldDefs wrongKind = docFields;
    // partener comes back as text, so declaring it Integer must make open fail and name the field.
    wrongKind[3] = field("partener", FieldKind::Integer);
    ResultSet withWrongKind(&db.connection(), QString::fromUtf8(docSql), wrongKind);
    const QString message = messageOf([&] { withWrongKind.open(); });
    EXPECT_TRUE(message.contains(QLatin1String("partener"))) << message.toStdString();
    EXPECT_FALSE(withWrongKind.isOpen());
}

TEST_F(ResultSetTest, ParametersTravelAsTypedValuesNeverAsSql)
{
    // Named parameters sit beside a ':not' string literal; only the parameters are replaced, and
    // the literal comes back as written.
    ResultSet q(&db.connection(),
                QStringLiteral("select :a::text as a, ':not' as lit, :d as d, :n::integer as n, "
                               "(select count(*) from doc where tip_doc = :t) as docs"));
    // Only d gets an explicit kind; the others are cast in the SQL or take their kind from the
    // value set.
    q.declareParam(QStringLiteral("d"), FieldKind::Date);
    // Quotes, colons and a statement separator: the text must come back unchanged, and the doc
    // count must still be 3, so it went to the server as a value.
    const QString tricky = QStringLiteral("it's: a :colon'; drop table doc; --");
    q.setParam(QStringLiteral("a"), tricky);
    q.setParam(QStringLiteral("d"), QDate(2024, 2, 29));
    // An invalid QVariant binds as SQL null, and the integer cast keeps it null.
    q.setParam(QStringLiteral("n"), QVariant());
    q.setParam(QStringLiteral("t"), QStringLiteral("AVZ_C"));
    q.open();
    EXPECT_EQ(q.value(QStringLiteral("a")).toString(), tricky);
    EXPECT_EQ(q.value(QStringLiteral("lit")).toString(), QStringLiteral(":not"));
    EXPECT_EQ(q.value(QStringLiteral("d")).toDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(q.isNull(QStringLiteral("n")));
    EXPECT_EQ(q.value(QStringLiteral("docs")).toLongLong(), 1);
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from doc")), QStringLiteral("3"));
}

TEST_F(ResultSetTest, RefreshAndReopenKeepTheFilter)
{
    ResultSet docs(&db.connection(), QString::fromUtf8(docSql), docFields);
    // The filter is expected to match the stored 'BT' only because it is set to ignore case.
    docs.setFilter(QStringLiteral("tip_doc = 'bt'"));
    docs.setFilterCaseInsensitive(true);
    docs.setFiltered(true);
    docs.open();
    EXPECT_EQ(docs.recordCount(), 1);

    db.exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc) values ('2024-04-01', 'BT', '9')"));
    // refresh reads again but keeps the filter, so the newly inserted BT row shows and no other
    // type does.
    docs.refresh();
    EXPECT_TRUE(docs.isOpen());
    ASSERT_EQ(docs.recordCount(), 2);
    for (int row = 0; row < docs.recordCount(); ++row)
        EXPECT_EQ(docs.valueAt(row, 1).toString(), QStringLiteral("BT"));

    // close drops the rows; open reads again with the same filter text still in place.
    docs.close();
    EXPECT_EQ(docs.recordCount(), 0);
    docs.open();
    EXPECT_EQ(docs.recordCount(), 2);
    EXPECT_EQ(docs.filter(), QStringLiteral("tip_doc = 'bt'"));

    // With the filter off, all four rows count, three loaded and one inserted.
    docs.setFiltered(false);
    EXPECT_EQ(docs.recordCount(), 4);
}

TEST_F(ResultSetTest, RefreshStaysOnTheSameRecordByItsKey)
{
    ResultSet docs(&db.connection(), QString::fromUtf8(docSql), docFields);
    // With the three key fields, refresh finds the current record again by its values rather than
    // by its position.
    docs.setUpdatingTable(QStringLiteral("doc"), {"data_doc", "tip_doc", "nr_doc"});
    docs.open();
    docs.moveTo(1); // BT 2
    // Dated 2024-01-01, the new row sorts before every other one, so BT 2 moves from row 1 to row
    // 2.
    db.exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc) values ('2024-01-01', 'BT', '0')"));
    docs.refresh();
    EXPECT_EQ(docs.recNo(), 2); // one row came in before it
    EXPECT_EQ(docs.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("2"));

    db.exec(QStringLiteral("delete from doc where nr_doc = '2'"));
    // With the key gone, position 2 is kept and now shows the row that followed, nr_doc 3.
    docs.refresh(); // gone: the same place instead
    EXPECT_EQ(docs.recNo(), 2);
    EXPECT_EQ(docs.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("3"));
}

TEST_F(ResultSetTest, NoConnectionStaysOpenBetweenStatements)
{
    ConnectionSettings s = db.settings();
    s.applicationName = QStringLiteral("wms-disconnected-%1").arg(db.name());
    // No pool here, so each statement opens and closes a link of its own; the unique application
    // name counts only this test's sessions.
    Connection conn(s);
    ResultSet docs(&conn, QString::fromUtf8(docSql), docFields);
    docs.setUpdatingTable(QStringLiteral("doc"), {"data_doc", "tip_doc", "nr_doc"});
    docs.open();
    docs.refresh();
    docs.edit();
    docs.setValue(QStringLiteral("data_listare"), QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    docs.post();
    // Counted straight after post: zero sessions means open, refresh and post each gave up their
    // link.
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from pg_stat_activity where application_name = '%1'")
                          .arg(s.applicationName)),
              QStringLiteral("0"));
    EXPECT_EQ(docs.recordCount(), 3); // the rows stay in memory
}

// A detail follows in the background: its rows go at once, and only the rows
// of the master's current key ever come; a read that fails leaves no rows,
// says why, and is read again when the master comes back to its key.
TEST_F(ResultSetTest, DetailFollowsTheMastersCurrentRecordInTheBackground)
{
    db.exec(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) "
                           "values ('2024-03-02', 'NIR', '3', 1, 'Suc', 4)"));
    ResultSet docs(&db.connection(), QString::fromUtf8(docSql), docFields);
    // The server refuses the lines of a transfer note (a type code two characters long).
    ResultSet lines(&db.connection(),
                    QStringLiteral("select scv, articol, cant, 1 / (length(tip_doc) - 2) as not_for_bt "
                                   "from doc_poz where data_doc = :data_doc "
                                   "and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv"));
    // The detail's :data_doc, :tip_doc and :nr_doc take the master's current values of those
    // fields and are read again when the master scrolls.
    lines.setMaster(&docs, {"data_doc", "tip_doc", "nr_doc"});
    docs.open();
    // This first read is waited for; reads caused by later scrolling run in the background.
    lines.open(); // asked for: waited for
    EXPECT_EQ(lines.recordCount(), 2);
    // True once the detail leaves Reading, false after 5 seconds.
    const auto read = [&] {
        return QTest::qWaitFor([&] { return lines.rowsState() != ResultSet::Rows::Reading; }, 5000);
    };

    QSignalSpy scrolled(&docs, &DataSet::afterScroll);
    // One scroll clears the detail's rows at once and starts its read.
    docs.next(); // the transfer note
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(lines.recordCount(), 0); // at once
    EXPECT_EQ(lines.rowsState(), ResultSet::Rows::Reading);
    // The transfer note's read is still running, so only the rows of the record now current may
    // appear.
    docs.next(); // before its read ends: only the receiving note's rows may come
    ASSERT_TRUE(read());
    EXPECT_EQ(lines.rowsState(), ResultSet::Rows::Shown);
    ASSERT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.value(QStringLiteral("articol")).toString(), QStringLiteral("Suc"));
    // A late result from the abandoned read must not replace the rows shown after it.
    QTest::qWait(200);
    EXPECT_EQ(lines.value(QStringLiteral("articol")).toString(), QStringLiteral("Suc"));

    // Back on the transfer note, where length(tip_doc) - 2 is 0 and the server's division fails.
    docs.prior();
    ASSERT_TRUE(read());
    EXPECT_EQ(lines.rowsState(), ResultSet::Rows::Failed);
    EXPECT_EQ(lines.recordCount(), 0);
    ASSERT_TRUE(lines.rowsProblem());
    // The server's code for that division by zero is kept on the problem, not only in its text.
    EXPECT_EQ(lines.rowsProblem()->sqlState(), QStringLiteral("22012"));
    // refresh reads again at once, fails the same way and throws; the state stays Failed.
    EXPECT_THROW(lines.refresh(), Error); // read again when asked
    EXPECT_EQ(lines.rowsState(), ResultSet::Rows::Failed);

    docs.first();
    ASSERT_TRUE(read());
    EXPECT_EQ(lines.recordCount(), 2);
    // A failure is not final: coming back to that record starts a new read.
    docs.next(); // back onto the note whose read failed: read again
    EXPECT_EQ(lines.rowsState(), ResultSet::Rows::Reading);
    ASSERT_TRUE(read());
    EXPECT_EQ(lines.rowsState(), ResultSet::Rows::Failed);

    // What needs the rows waits for them as for a read asked for; cancelled there, they are none.
    struct CancelAtOnce : JobWaiter {
        void wait(Job &job) override { job.cancel(); }
        bool isWaiting() const override { return false; }
    } cancelAtOnce;
    jobs::setWaiter(&cancelAtOnce);
    docs.first();
    // The cancelled wait throws Cancelled and leaves the detail Failed, with a cancelled problem
    // and no rows.
    EXPECT_THROW(lines.awaitRows(), Cancelled);
    EXPECT_EQ(lines.rowsState(), ResultSet::Rows::Failed);
    ASSERT_TRUE(lines.rowsProblem());
    EXPECT_TRUE(lines.rowsProblem()->isCancelled());
    EXPECT_EQ(lines.recordCount(), 0);
    jobs::setWaiter(nullptr);
    docs.next();
    docs.prior();
    // The master moved away and back, so a new read runs, and awaitRows now blocks until its two
    // rows arrive.
    lines.awaitRows(); // without a waiter: blocks until the rows are in
    EXPECT_EQ(lines.recordCount(), 2);
}

TEST_F(ResultSetTest, UnreachableServerGivesTheDriversMessage)
{
    ConnectionSettings s = db.settings();
    s.port = 1; // nothing listens there
    Connection conn(s);
    ResultSet q(&conn, QStringLiteral("select 1"));
    const QString message = messageOf([&] { q.open(); });
    EXPECT_TRUE(message.contains(QLatin1String("127.0.0.1"))) << message.toStdString();
    EXPECT_FALSE(q.isOpen());
}

TEST_F(ResultSetTest, ACancelThatComesAfterEveryRowIsInKeepsThem)
{
    // As a window closing at that moment does: the read has ended, its
    // waiter has not yet returned.
    struct LateCancel : JobWaiter {
        // Waits until the job has finished by itself and only then cancels, so the cancel must not
        // discard rows that are already in.
        void wait(Job &job) override
        {
            while (!job.isFinished())
                QThread::msleep(1);
            job.cancel();
        }
        bool isWaiting() const override { return true; }
    } lateCancel;
    jobs::setWaiter(&lateCancel);
    Connection connection(db.settings());
    ResultSet rs(&connection, QStringLiteral("select g from generate_series(1, 10) g"));
    rs.open();
    // Reset right after open, so that the waiter does not reach the rest of the test.
    jobs::setWaiter(nullptr);
    EXPECT_EQ(rs.recordCount(), 10);
}

// What went wrong travels with the message: a handler tells a lost link from
// a refused statement, and a cancel from both, without reading the text.
TEST_F(ResultSetTest, ErrorsSayWhatHappened)
{
    ConnectionSettings nowhere = db.settings();
    nowhere.port = 1; // nothing listens there
    ConnectionSettings noSuchDatabase = db.settings();
    noSuchDatabase.database = QStringLiteral("no_such_database");
    struct CancelAtOnce : JobWaiter {
        void wait(Job &job) override { job.cancel(); }
        bool isWaiting() const override { return true; }
    } cancelAtOnce;

    // An empty sqlState means the error is expected to carry none; the terminated session is a
    // Network error yet still gives the server's 57P01.
    struct {
        const char *what;
        Connection connection;
        const char *sql;
        ErrorKind kind;
        const char *sqlState;
    } cases[] = {
        {"a column the table lacks", Connection(db.settings()), "select no_such_column from doc", ErrorKind::Server, "42703"},
        {"a value the server refuses", Connection(db.settings()), "select 1 / 0", ErrorKind::Server, "22012"},
        {"a server that does not answer", Connection(nowhere), "select 1", ErrorKind::Network, ""},
        {"a database refused at connection", Connection(noSuchDatabase), "select 1", ErrorKind::Server, ""},
        {"a session the server ends", Connection(db.settings()), "select pg_terminate_backend(pg_backend_pid())",
         ErrorKind::Network, "57P01"},
        {"a read cancelled", Connection(db.settings()), "select pg_sleep(5)", ErrorKind::Cancelled, ""},
    };
    for (auto &c : cases) {
        ResultSet q(&c.connection, QString::fromLatin1(c.sql));
        // Only the cancel case gets the cancelling waiter; every other case waits with none and
        // blocks until the error arrives.
        jobs::setWaiter(c.kind == ErrorKind::Cancelled ? &cancelAtOnce : nullptr);
        // The guard resets the waiter on every exit from the iteration, including an exception
        // that leaves the loop.
        const auto noWaiter = qScopeGuard([] { jobs::setWaiter(nullptr); });
        try {
            q.open();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error &e) {
            // Kinds are compared as int so that gtest can print them when they differ.
            EXPECT_EQ(int(e.kind()), int(c.kind)) << c.what << ": " << e.message().toStdString();
            EXPECT_EQ(e.sqlState(), QLatin1String(c.sqlState)) << c.what << ": " << e.message().toStdString();
        }
    }
}

// Off the UI thread nobody can show a wait: a read there blocks until its
// rows are in, whatever waiter the program installed for its windows.
TEST_F(ResultSetTest, AReadOffTheUiThreadBlocksUntilItsRowsAreIn)
{
    struct CancelAtOnce : JobWaiter {
        void wait(Job &job) override { job.cancel(); }
        bool isWaiting() const override { return true; }
    } cancelAtOnce;
    // A waiter that would cancel at once is installed; the read on the other thread must block and
    // still produce 1000 rows.
    jobs::setWaiter(&cancelAtOnce);
    const auto noWaiter = qScopeGuard([] { jobs::setWaiter(nullptr); });
    int rows = -1;
    std::thread other([&] {
        Connection connection(db.settings());
        // The pg_sleep(0.3) in the join keeps the read running long enough for a waiter to be
        // consulted.
        ResultSet rs(&connection, QStringLiteral("select g from generate_series(1, 1000) g, pg_sleep(0.3)"));
        rs.open();
        rows = rs.recordCount();
    });
    other.join();
    EXPECT_EQ(rows, 1000);
}

// A job says where it is: connecting, running, and how it ended.
TEST_F(ResultSetTest, AJobTellsItsStatusAndProgress)
{
    const auto sleeping = [&](const char *sql) {
        // Each job gets a Connection of its own and adds 5 to its progress after its statement
        // succeeds.
        return statementJob(Connection(db.settings()), QStringLiteral("test"), [sql](pg_conn *conn, JobState &state) {
            Connection::exec(conn, sql, {});
            state.addProgress(5);
        });
    };
    const auto done = sleeping("select pg_sleep(0.3)");
    // Before start, a job reports Connecting.
    EXPECT_EQ(done->status(), Job::Status::Connecting);
    done->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done->status() == Job::Status::Running; }, 3000));
    done->await(); // no waiter: it blocks
    EXPECT_EQ(done->status(), Job::Status::Done);
    EXPECT_EQ(done->progress(), 5);

    const auto failed = sleeping("select 1 / 0");
    // run executes the job and rethrows its error, then leaves the status at Failed.
    EXPECT_THROW(failed->run(), Error);
    EXPECT_EQ(failed->status(), Job::Status::Failed);

    const auto cancelled = sleeping("select pg_sleep(5)");
    cancelled->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled->status() == Job::Status::Running; }, 3000));
    // The short wait lets the sleep reach the server before the cancel comes.
    QTest::qWait(100);
    cancelled->cancel();
    EXPECT_THROW(cancelled->await(), Cancelled);
    // The status reaches Cancelled shortly after await throws, so it is polled rather than read
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled->status() == Job::Status::Cancelled; }, 3000));
}
