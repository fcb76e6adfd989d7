/*
 * Keeps idle connections keyed by place, the text of all their connection parameters, each with a
 * time it may stay until. take hands out the newest sound one for a place, giveBack files one that
 * is sound and idle, and a thread started by the first kept connection closes those past their
 * time. While any Hold lives nothing expires, and with an idle time of zero a connection is kept
 * only while a Hold lives. close stops the thread; every shared field is guarded by mutex_, and
 * changed_ wakes the thread when connections, holds or closing change.
 */
#include "data/pg/ConnectionPool.h"

#include <algorithm>
#include "data/pg/SocketWait.h"

#include <libpq-fe.h>
#ifdef __linux__
#include <pthread.h>
#endif

namespace wms {

namespace {

// Idle outside a transaction, so nothing of a statement is left to read
// (libpq reports a transaction status only once every result has been
// taken), and nothing has come from the server since.
bool soundAndIdle(pg_conn *conn)
{
    if (PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    // A zero wait for readable data: any byte already sent by the server, such as a notice or a
    // shutdown message, makes the connection unfit for reuse.
    return !socketReady(PQsocket(conn), true, 0);
}

} // namespace

ConnectionPool::ConnectionPool(std::chrono::milliseconds idleTime) : idleTime_(idleTime) {}

ConnectionPool::~ConnectionPool() { close(); }

PgConnHandle ConnectionPool::take(const QByteArray &place)
{
    // Declared before the lock so it is destroyed after the lock is released, keeping the server
    // goodbyes of dead connections out of the critical section.
    std::vector<PgConnHandle> dead; // closed outside the lock
    const std::lock_guard lock(mutex_);
    // Scanning from the back gives the most recently returned connection first; each dead one met
    // on the way is removed and closed too.
    for (size_t i = idle_.size(); i-- > 0;) {
        if (idle_[i].place != place)
            continue;
        PgConnHandle conn = std::move(idle_[i].conn);
        idle_.erase(idle_.begin() + std::ptrdiff_t(i));
        if (soundAndIdle(conn.get()))
            return conn;
        dead.push_back(std::move(conn));
    }
    return {};
}

void ConnectionPool::giveBack(const QByteArray &place, PgConnHandle conn)
{
    // An unsound connection is not kept: the handle goes out of scope here and closes it.
    if (!conn || !soundAndIdle(conn.get()))
        return; // closed as it goes
    {
        const std::lock_guard lock(mutex_);
        const auto atPlace = std::count_if(idle_.begin(), idle_.end(), [&](const Idle &i) { return i.place == place; });
        // Refused once closed, when connections are not to be kept (zero idle time, no hold), or
        // when maxIdlePerPlace are already waiting for this place.
        if (closed_ || (idleTime_.count() == 0 && holds_ == 0) || atPlace >= maxIdlePerPlace)
            return;
        idle_.push_back({place, std::move(conn), std::chrono::steady_clock::now() + idleTime_});
        // The expiry thread starts with the first kept connection and captures this, so close,
        // also run by the destructor, must join it.
        if (!expiry_.joinable())
            expiry_ = std::thread([this] { expireWhileOpen(); });
    }
    // Wakes the expiry thread so it counts the new deadline in its next wait.
    changed_.notify_all();
}

void ConnectionPool::close()
{
    // The kept connections are closed when this function returns, after the lock is released and
    // the thread joined.
    std::vector<Idle> kept;
    {
        const std::lock_guard lock(mutex_);
        // Once set, giveBack refuses connections and the expiry loop ends at its next wake.
        closed_ = true;
        kept.swap(idle_);
    }
    changed_.notify_all();
    if (expiry_.joinable())
        expiry_.join();
}

int ConnectionPool::idleCount() const
{
    const std::lock_guard lock(mutex_);
    return int(idle_.size());
}

ConnectionPool::Hold::Hold(ConnectionPool &pool) : pool_(pool)
{
    const std::lock_guard lock(pool_.mutex_);
    // Each Hold keeps every idle connection from expiring until it is destroyed.
    ++pool_.holds_;
}

ConnectionPool::Hold::~Hold()
{
    {
        const std::lock_guard lock(pool_.mutex_);
        --pool_.holds_;
    }
    // The expiry thread may have waited without a deadline while holds were taken; this wakes it
    // to expire what is overdue.
    pool_.changed_.notify_all();
}

void ConnectionPool::expireWhileOpen()
{
#ifdef __linux__
    pthread_setname_np(pthread_self(), "wms-idle");
#endif
    std::unique_lock lock(mutex_);
    while (!closed_) {
        const auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        std::vector<PgConnHandle> expired;
        // The holds_ test stops the scan when a Hold is alive, so nothing is removed and next
        // stays at max, making the thread wait until notified.
        for (auto it = idle_.begin(); holds_ == 0 && it != idle_.end();) {
            if (it->until > now) {
                next = std::min(next, it->until);
                ++it;
                continue;
            }
            expired.push_back(std::move(it->conn));
            it = idle_.erase(it);
        }
        if (!expired.empty()) {
            lock.unlock();
            // Closing talks to the server, so it happens with the lock released.
            expired.clear(); // closing says goodbye to the server: not under the lock
            lock.lock();
            // Other threads may have changed idle_ while the lock was released, so the scan starts
            // over.
            continue;
        }
        if (next == std::chrono::steady_clock::time_point::max())
            changed_.wait(lock);
        else
            changed_.wait_until(lock, next);
    }
}

} // namespace wms
