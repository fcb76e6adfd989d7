#include "data/pg/Connection.h"

#include "data/pg/ConnectionPool.h"
#include "data/pg/SocketWait.h"
#include "data/table/Error.h"

#include <QDeadlineTimer>
#include <cstring>
#include <libpq-fe.h>

namespace wms {

void PgConnDeleter::operator()(pg_conn *c) const { PQfinish(c); }
void PgResultDeleter::operator()(pg_result *r) const { PQclear(r); }

namespace {

constexpr int stopCheckMs = 20; // how soon a stop is seen while connecting

QString messageOf(const char *raw)
{
    QString m = QString::fromUtf8(raw).trimmed();
    // libpq prefixes server errors with the severity ("ERROR:  ").
    for (const char *prefix : {"ERROR:", "FATAL:"})
        if (m.startsWith(QLatin1String(prefix)))
            m = m.mid(int(qstrlen(prefix))).trimmed();
    return m;
}

// A failure that came with no statement result: the server answered at
// connection (its FATAL message) or the link is gone.
Error connectionError(pg_conn *conn)
{
    const char *raw = PQerrorMessage(conn);
    return Error(messageOf(raw), std::strstr(raw, "FATAL:") ? ErrorKind::Server : ErrorKind::Network);
}

// Classes 08 (connection exception) and 57P01..57P03 (the server shutting
// down or not yet up) mean the link is lost, whatever the statement.
bool linkLost(const QString &sqlState)
{
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01")
           || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

} // namespace

std::vector<std::pair<QByteArray, QByteArray>> Connection::parameters() const
{
    std::vector<std::pair<QByteArray, QByteArray>> p;
    auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            p.emplace_back(key, value.toUtf8());
    };
    add("host", settings_.host);
    add("port", QString::number(settings_.port));
    add("dbname", settings_.database);
    add("user", settings_.user);
    add("sslmode", settings_.sslMode);
    add("sslrootcert", settings_.sslRootCert);
    add("passfile", settings_.passfile);
    add("connect_timeout", QString::number(settings_.connectTimeout));
    // A scanner's Wi-Fi drops without a word, and the kernel's own keepalive
    // gives up after two hours. A link silent for 10 s is probed every 5 s,
    // and 3 probes unanswered (about 25 s) end it; data sent and not
    // acknowledged for 25 s ends it too. A server busy on a long statement
    // still answers probes from its kernel, so slow reads are not cut.
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QStringLiteral("10"));
    add("keepalives_interval", QStringLiteral("5"));
    add("keepalives_count", QStringLiteral("3"));
    add("tcp_user_timeout", QStringLiteral("25000"));
    add("application_name", settings_.applicationName);
    add("client_encoding", QStringLiteral("UTF8"));
    // The program's statements are short plans over indexes: compiling them
    // costs more than it saves.
    add("options", QStringLiteral("-c DateStyle=ISO -c jit=off"));
    return p;
}

QByteArray Connection::place() const
{
    QByteArray place;
    for (const auto &[key, value] : parameters())
        place += key + '=' + value + '\n';
    return place;
}

PgConnHandle Connection::connect(const std::atomic<bool> *stop) const
{
    const auto params = parameters();
    std::vector<const char *> k, v;
    for (const auto &[key, value] : params) {
        k.push_back(key.constData());
        v.push_back(value.constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);

    // Connecting step by step, so that a stop is seen at once rather than
    // after the connect timeout.
    PgConnHandle conn(PQconnectStartParams(k.data(), v.data(), 0));
    if (!conn)
        throw Error(QStringLiteral("Out of memory while connecting"));
    const QDeadlineTimer deadline = settings_.connectTimeout > 0
                                        ? QDeadlineTimer(std::chrono::seconds(settings_.connectTimeout))
                                        : QDeadlineTimer(QDeadlineTimer::Forever);
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    while (PQstatus(conn.get()) != CONNECTION_BAD && step != PGRES_POLLING_OK && step != PGRES_POLLING_FAILED) {
        if (stop && stop->load())
            throw Cancelled();
        if (deadline.hasExpired())
            throw Error(QStringLiteral("timeout expired"), ErrorKind::Network);
        const qint64 left = deadline.remainingTime(); // -1: no time limit
        const int waitMs = int(stop && (left < 0 || left > stopCheckMs) ? stopCheckMs : left);
        if (socketReady(PQsocket(conn.get()), step == PGRES_POLLING_READING, waitMs))
            step = PQconnectPoll(conn.get());
    }
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw connectionError(conn.get());
    endDeadLinksAsElsewhere(PQsocket(conn.get()));
    // Server notices are not errors and there is no console to print them to.
    PQsetNoticeProcessor(conn.get(), [](void *, const char *) {}, nullptr);
    return conn;
}

namespace {

// Parameters laid out as libpq takes them.
struct ParamArrays {
    explicit ParamArrays(const std::vector<PgParam> &params)
    {
        types.reserve(params.size());
        values.reserve(params.size());
        for (const auto &p : params) {
            types.push_back(p.oid);
            values.push_back(p.isNull ? nullptr : p.text.constData());
        }
    }
    std::vector<Oid> types;
    std::vector<const char *> values;
};

} // namespace

PgResultHandle Connection::exec(pg_conn *conn, const QByteArray &sql, const std::vector<PgParam> &params)
{
    const ParamArrays p(params);
    return checked(conn, PgResultHandle(PQexecParams(conn, sql.constData(), int(params.size()), p.types.data(),
                                                     p.values.data(), nullptr, nullptr, 0)));
}

void Connection::sendRowByRow(pg_conn *conn, const QByteArray &sql, const std::vector<PgParam> &params)
{
    const ParamArrays p(params);
    if (!PQsendQueryParams(conn, sql.constData(), int(params.size()), p.types.data(), p.values.data(), nullptr,
                           nullptr, 0)
        || !PQsetSingleRowMode(conn))
        checked(conn, nullptr);
}

PgResultHandle Connection::checked(pg_conn *conn, PgResultHandle res)
{
    if (!res)
        throw connectionError(conn);
    const auto status = PQresultStatus(res.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const char *primary = PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY);
        const QString sqlState = QString::fromLatin1(PQresultErrorField(res.get(), PG_DIAG_SQLSTATE));
        // libpq makes up a result without a code when the link breaks mid-statement.
        const ErrorKind kind = PQstatus(conn) == CONNECTION_BAD || sqlState.isEmpty() || linkLost(sqlState)
                                   ? ErrorKind::Network
                                   : ErrorKind::Server;
        throw Error(primary ? QString::fromUtf8(primary) : messageOf(PQresultErrorMessage(res.get())), kind, sqlState);
    }
    return res;
}

Lease Connection::lease(const std::atomic<bool> *stop) const
{
    if (!pool_)
        return Lease(connect(stop), nullptr, {});
    const QByteArray where = place();
    PgConnHandle kept = pool_->take(where);
    return Lease(kept ? std::move(kept) : connect(stop), pool_, where);
}

Lease::Lease(PgConnHandle conn, std::shared_ptr<ConnectionPool> pool, QByteArray place)
    : conn_(std::move(conn)), pool_(std::move(pool)), place_(std::move(place))
{
}

Lease::~Lease() = default;

void Lease::giveBack()
{
    if (pool_)
        pool_->giveBack(place_, std::move(conn_));
    conn_.reset();
}

PgResultHandle Connection::exec(const QString &sql, const std::vector<PgParam> &params) const
{
    const PgConnHandle conn = connect();
    return exec(conn.get(), sql.toUtf8(), params);
}

} // namespace wms
