/*
 * Connects tests to the throwaway server named by environment variables and gives each test a
 * database of its own. A ScratchDatabase gets a per-process unique name. It is created either as a
 * copy of tez_template or empty from template0, with schema SQL run on it, then loaded with
 * fixture SQL. It is dropped with force in the destructor. firstValue runs SQL text through
 * libpq's simple-query call, and testFile and repositoryFile read UTF-8 files relative to
 * WMSXQ_TESTS_DIR.
 */
#include "support/TestDb.h"

#include "data/table/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <libpq-fe.h>

wms::ConnectionSettings testServer(const QString &database)
{
    const QString port = qEnvironmentVariable("WMSXQ_TEST_PORT");
    const QString passfile = qEnvironmentVariable("WMSXQ_TEST_PASSFILE");
    if (port.isEmpty() || passfile.isEmpty())
        throw wms::Error(QStringLiteral("WMSXQ_TEST_PORT and WMSXQ_TEST_PASSFILE are not set: run the tests with scripts/test"));
    wms::ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    // A port that is not a number becomes 0.
    s.port = port.toInt();
    s.database = database;
    s.user = QStringLiteral("tez");
    s.sslMode = QStringLiteral("require");
    s.passfile = passfile;
    s.applicationName = QStringLiteral("wWmsXQ-tests");
    return s;
}

QString testRootCert()
{
    const QString path = qEnvironmentVariable("WMSXQ_TEST_ROOTCERT");
    if (path.isEmpty())
        throw wms::Error(QStringLiteral("WMSXQ_TEST_ROOTCERT is not set: run the tests with scripts/test"));
    return path;
}

namespace {
QString firstValue(wms::Connection &c, const QString &sql)
{
    // Simple-query protocol, so that a fixture may hold several statements.
    const wms::PgConnHandle conn = c.connect();
    // PQexec returns only the result of the last statement, so the "first value" is the first row
    // and column of that last result.
    wms::PgResultHandle res(PQexec(conn.get(), sql.toUtf8().constData()));
    const auto status = PQresultStatus(res.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw wms::Error(QString::fromUtf8(PQresultErrorMessage(res.get())));
    // A command-only statement, no rows and NULL all give an empty string, the same as an empty
    // value.
    if (status == PGRES_TUPLES_OK && PQntuples(res.get()) > 0 && !PQgetisnull(res.get(), 0, 0))
        return QString::fromUtf8(PQgetvalue(res.get(), 0, 0));
    return {};
}
} // namespace

ScratchDatabase::ScratchDatabase(const QString &sqlToLoad) : ScratchDatabase(std::nullopt, sqlToLoad) {}

ScratchDatabase::ScratchDatabase(const Schema &schema, const QString &sqlToLoad)
    : ScratchDatabase(std::optional<Schema>(schema), sqlToLoad)
{
}

// From the schema template, or empty and made from the given schema.
ScratchDatabase::ScratchDatabase(const std::optional<Schema> &schema, const QString &sqlToLoad)
{
    static std::atomic<int> counter{0};
    // Process id plus counter: in process 4242 the second database is t_4242_1. The name is unique
    // among parallel test processes and within one.
    name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
    wms::Connection admin(testServer(QStringLiteral("postgres")));
    // Clears out a database of the same name that an earlier process with a reused pid may have
    // left.
    firstValue(admin, QStringLiteral("drop database if exists %1").arg(name_));
    // template0 is bare, so the schema SQL builds everything; otherwise the database starts as a
    // copy of tez_template.
    firstValue(admin, QStringLiteral("create database %1 template %2").arg(name_, QLatin1String(schema ? "template0" : "tez_template")));
    connection_.setSettings(settings());
    if (schema)
        exec(schema->sql);
    if (!sqlToLoad.isEmpty())
        exec(sqlToLoad);
}

ScratchDatabase::~ScratchDatabase()
{
    // A destructor must not throw, so a failed drop is reported as a non-fatal test failure
    // instead.
    try {
        wms::Connection admin(testServer(QStringLiteral("postgres")));
        // with (force) ends sessions still open on the database, such as connection_'s, which is
        // destroyed only after this body.
        firstValue(admin, QStringLiteral("drop database if exists %1 with (force)").arg(name_));
    } catch (const wms::Error &e) {
        ADD_FAILURE() << "cannot drop " << name_.toStdString() << ": " << e.what();
    }
}

QString ScratchDatabase::exec(const QString &sql) { return firstValue(connection_, sql); }

QString testFile(const QString &relativePath)
{
    QFile f(QStringLiteral(WMSXQ_TESTS_DIR "/") + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        throw wms::Error(QStringLiteral("cannot read fixture %1").arg(relativePath));
    return QString::fromUtf8(f.readAll());
}

QString repositoryFile(const QString &relativePath)
{
    // The repository root is the parent of the tests folder.
    QFile f(QStringLiteral(WMSXQ_TESTS_DIR "/../") + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        throw wms::Error(QStringLiteral("cannot read %1").arg(relativePath));
    return QString::fromUtf8(f.readAll());
}
