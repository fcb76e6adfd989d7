#pragma once

#include "data/PgConnection.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct pg_cancel;

namespace wms {

// One read on a worker thread over a connection of its own, so that the
// thread that asked for it can keep its windows painting meanwhile. Nothing
// the work makes is seen by the asking thread before the read has finished.
// A cancelled read gives its worker a moment to end; a worker that cannot
// (a server or network that no longer answers) is left to end by itself, with
// everything it uses its own.
class BackgroundRead : public QObject {
    Q_OBJECT
public:
    // What the work sees of its read, shared with the worker.
    class State {
    public:
        void addRows(qint64 count) { rows_.fetch_add(count, std::memory_order_relaxed); }
        bool isCancelled() const { return cancelled_.load(); }

    private:
        friend class BackgroundRead;
        State(Connection connection, std::function<void(pg_conn *, State &)> work)
            : connection_(std::move(connection)), work_(std::move(work))
        {
        }

        const Connection connection_;
        const std::function<void(pg_conn *, State &)> work_;
        std::atomic<qint64> rows_{0};
        std::atomic<bool> cancelled_{false};
        std::atomic<bool> finished_{false};
        std::mutex mutex_; // guards what follows
        std::condition_variable ended_;
        std::exception_ptr error_;
        std::shared_ptr<pg_cancel> cancelHandle_; // while the statement may run
        BackgroundRead *owner_ = nullptr;         // gone once the read is left behind
    };

    // Runs on the worker thread; reports rows as they arrive and stops early
    // once the read is cancelled. Everything it uses must be its own.
    using Work = std::function<void(pg_conn *conn, State &state)>;

    BackgroundRead(Connection connection, QString what, Work work);
    ~BackgroundRead() override; // cancels a read still running

    const QString &what() const { return what_; }
    qint64 rowsRead() const { return state_->rows_.load(std::memory_order_relaxed); }
    bool isFinished() const { return state_->finished_.load(); }
    bool isCancelled() const { return state_->cancelled_.load(); }

    // Starts the worker, then waits through the connection's waiter (or
    // blocks when it has none). Throws the read's error, or Cancelled when it
    // was cancelled before all its rows were in.
    void run();

    // For a read nobody waits for: start() returns at once; once finished()
    // has come, end() throws what run() would. await() waits for a started
    // read as run() does, when someone comes to need it after all.
    void start();
    void end();
    void await();

    // Any thread, never blocks: the read stops, and a thread of its own asks
    // the server to cancel the statement, however long the server takes.
    void cancel();

    // The worker thread's name, as the system shows it.
    static constexpr const char *readThreadName = "wms-read";
    static constexpr const char *cancelThreadName = "wms-cancel";
    // How long a cancelled read's worker is waited for before it is left behind.
    static constexpr int cancelGraceMs = 500;

signals:
    void finished(); // from the worker thread, once

private:
    static void work(const std::shared_ptr<State> &state);
    void endWorker();
    void throwIfFailed() const;

    QString what_;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

} // namespace wms
