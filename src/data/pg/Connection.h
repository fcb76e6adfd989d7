#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace wms {

class ConnectionPool;

struct PgConnDeleter {
    void operator()(pg_conn *c) const;
};
struct PgResultDeleter {
    void operator()(pg_result *r) const;
};
using PgConnHandle = std::unique_ptr<pg_conn, PgConnDeleter>;
using PgResultHandle = std::unique_ptr<pg_result, PgResultDeleter>;

// One statement's parameters as PostgreSQL reads them: type OID and text form;
// a missing value is NULL.
struct PgParam {
    unsigned int oid = 0;
    QByteArray text;
    bool isNull = true;
};

// Where and how to reach one database. The password never passes through
// here: libpq reads it from its protected passfile.
struct ConnectionSettings {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslMode; // what the next connection uses; empty: libpq's default
    // What requireSsl() sets: require, verify-ca or verify-full.
    QString requiredSslMode = QStringLiteral("require");
    QString sslRootCert; // roots that verify the server; empty: libpq's default (~/.postgresql/root.crt)
    QString passfile;    // empty: libpq's default (~/.pgpass)
    int connectTimeout = 15;
    QString applicationName; // how the server lists the connection; empty: none
};

// One statement's connection, a kept one or a new one. Closed when it goes,
// unless given back for the next statement.
class Lease {
public:
    Lease(PgConnHandle conn, std::shared_ptr<ConnectionPool> pool, QByteArray place);
    ~Lease();
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;

    pg_conn *get() const { return conn_.get(); }
    // Once its statement ended cleanly: kept for the next one to the same
    // place, when the pool takes it.
    void giveBack();

private:
    PgConnHandle conn_;
    std::shared_ptr<ConnectionPool> pool_;
    QByteArray place_;
};

// A PostgreSQL connection in disconnected mode: each statement has a link of
// its own and result sets keep their rows in memory. With a pool, a link that
// ended its statement cleanly is kept a short while for the next one.
class Connection {
public:
    Connection() = default;
    explicit Connection(ConnectionSettings settings, std::shared_ptr<ConnectionPool> pool = {})
        : settings_(std::move(settings)), pool_(std::move(pool))
    {
    }

    const ConnectionSettings &settings() const { return settings_; }
    void setSettings(ConnectionSettings s) { settings_ = std::move(s); }
    void setSslMode(const QString &mode) { settings_.sslMode = mode; }
    // Passwords are about to cross the network: encrypted, and the server
    // verified as far as the settings ask.
    void requireSsl() { settings_.sslMode = settings_.requiredSslMode; }
    void setServer(const QString &host) { settings_.host = host; }
    void setPort(int port) { settings_.port = port; }
    void setDatabase(const QString &db) { settings_.database = db; }

    // Where links are kept between statements; none: a link per statement.
    void setPool(std::shared_ptr<ConnectionPool> pool) { pool_ = std::move(pool); }

    // A new open connection; throws Error with libpq's message when it
    // fails, or Cancelled as soon as *stop turns true while connecting.
    PgConnHandle connect(const std::atomic<bool> *stop = nullptr) const;
    // A connection for one statement: one the pool kept for this place and
    // found sound (a dead one is closed unused), or else a new one as
    // connect() makes it.
    Lease lease(const std::atomic<bool> *stop = nullptr) const;
    // Every connection parameter: links to the same place are interchangeable.
    QByteArray place() const;

    // Connects, runs one statement, disconnects. Throws Error with the
    // server's message when the statement fails.
    PgResultHandle exec(const QString &sql, const std::vector<PgParam> &params = {}) const;

    // Runs on an open connection; throws Error on failure.
    static PgResultHandle exec(pg_conn *conn, const QByteArray &sql, const std::vector<PgParam> &params);

    // Sends one statement whose rows then come back one result each
    // (PQgetResult); throws Error when it cannot be sent.
    static void sendRowByRow(pg_conn *conn, const QByteArray &sql, const std::vector<PgParam> &params);

    // The result itself, or Error with the server's message when it failed.
    static PgResultHandle checked(pg_conn *conn, PgResultHandle res);

private:
    std::vector<std::pair<QByteArray, QByteArray>> parameters() const;

    ConnectionSettings settings_;
    std::shared_ptr<ConnectionPool> pool_;
};

} // namespace wms
