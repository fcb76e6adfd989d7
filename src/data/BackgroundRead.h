#pragma once

#include "data/PgConnection.h"

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

struct pg_cancel;

namespace wms {

// One read on a worker thread over a connection of its own, so that the
// thread that asked for it can keep its windows painting meanwhile. Nothing
// the work makes is seen by the asking thread before the read has finished.
class BackgroundRead : public QObject {
    Q_OBJECT
public:
    // Runs on the worker thread; reports rows as they arrive and stops early
    // once the read is cancelled.
    using Work = std::function<void(pg_conn *conn, BackgroundRead &read)>;

    BackgroundRead(Connection connection, QString what, Work work);
    ~BackgroundRead() override; // cancels a read still running and waits for it

    const QString &what() const { return what_; }
    qint64 rowsRead() const { return rows_.load(std::memory_order_relaxed); }
    bool isFinished() const { return finished_.load(); }
    bool isCancelled() const { return cancelled_.load(); }

    // Starts the worker, then waits through the connection's waiter (or
    // blocks when it has none). Throws the read's error, or Cancelled.
    void run();

    // Any thread: stops the read and asks the server to cancel its statement.
    void cancel();

    // The worker thread's name, as the system shows it.
    static constexpr const char *readThreadName = "wms-read";

    // For the work.
    void addRows(qint64 count) { rows_.fetch_add(count, std::memory_order_relaxed); }

signals:
    void finished(); // from the worker thread, once

private:
    struct CancelDeleter {
        void operator()(pg_cancel *c) const;
    };
    void work();
    void join();

    Connection connection_;
    QString what_;
    Work work_;
    std::thread worker_;
    std::mutex mutex_; // guards cancelHandle_
    std::unique_ptr<pg_cancel, CancelDeleter> cancelHandle_;
    std::exception_ptr error_;
    std::atomic<qint64> rows_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
};

} // namespace wms
