#pragma once

#include "data/pg/Connection.h"

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace wms {

// Connections that ended their statement cleanly, kept for the next
// statement to the same place (the same connection parameters) for a short
// idle time and then closed, so that an idle program holds no connection.
// A connection kept here belongs to no statement: each statement takes one
// for itself alone. Any thread may take and give back.
class ConnectionPool {
public:
    // A waited read, the lines that follow it and the scan viewer's probe may
    // run at once; more than that idle at one place is never needed.
    static constexpr int maxIdlePerPlace = 3;

    // idleTime 0: none is kept (a connection per statement), except while held.
    explicit ConnectionPool(std::chrono::milliseconds idleTime);
    ~ConnectionPool(); // closes the kept ones
    ConnectionPool(const ConnectionPool &) = delete;
    ConnectionPool &operator=(const ConnectionPool &) = delete;

    // The connection kept last for place that still looks sound without
    // asking the server: its status, and a socket with nothing to read (an
    // idle session's server says nothing until asked, except that it ends).
    // Those found otherwise are closed. Null when none is kept.
    PgConnHandle take(const QByteArray &place);
    // Keeps conn for place when it is idle outside a transaction with
    // nothing left to read and there is room; closes it otherwise.
    void giveBack(const QByteArray &place, PgConnHandle conn);
    // Closes every kept connection and keeps none from then on.
    void close();
    int idleCount() const;

    // While held, connections are kept even at an idle time of 0 and none
    // expires: a run of statements shares one connection per place.
    class Hold {
    public:
        explicit Hold(ConnectionPool &pool);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        ConnectionPool &pool_;
    };

private:
    struct Idle {
        QByteArray place;
        PgConnHandle conn;
        std::chrono::steady_clock::time_point until;
    };
    void expireWhileOpen();

    const std::chrono::milliseconds idleTime_;
    mutable std::mutex mutex_; // guards what follows
    std::condition_variable changed_;
    std::vector<Idle> idle_; // in the order they were given back
    int holds_ = 0;
    bool closed_ = false;
    std::thread expiry_; // closes them as their time comes, from the first one kept
};

} // namespace wms
