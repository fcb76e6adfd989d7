#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace wms {

class Job;

// The link a job's work talks to a server over while it runs (a statement's
// connection): a cancel asks the far end to stop the work, and a quit that
// cannot wait cuts the link off.
class JobLink {
public:
    virtual ~JobLink() = default;
    // On a thread of the registry's own: it may wait long for the far end.
    virtual void requestCancel() = 0;
    // Never blocks: the work's next call on the link fails at once.
    virtual void cutOff() = 0;
};

// What a job's work sees of it, shared with its worker thread. Everything the
// work uses must be its own: a job left behind may outlive whoever started it.
class JobState {
public:
    enum class Status { Connecting, Running, Done, Failed, Cancelled, LeftBehind };

    // Connecting, running, or how it ended; left behind while a job given up
    // on still runs.
    Status status() const;
    void addProgress(qint64 amount) { progress_.fetch_add(amount, std::memory_order_relaxed); }
    bool isCancelled() const { return cancelled_.load(); }
    // What a step that may block (connecting) watches to stop early.
    const std::atomic<bool> *cancelFlag() const { return &cancelled_; }
    // A write hears a cancel only until it begins to commit.
    bool isWrite() const { return write_.load(); }
    void setRunning();
    // The work's point of no return (a file put in place, a write sent): from
    // here on a cancel is refused, and whoever waits for the job sees it to
    // its end. Throws Cancelled when a cancel came first.
    void beginCommit();
    // A file or folder the work makes on its way, under a name of its own,
    // and removes as it ends: should the program quit with the work still
    // running, the quit removes it.
    void removeAtQuit(const QString &path);
    // The work's link while it runs: a cancel asks its server to stop the
    // work, and a job that does not end is cut off.
    void attach(std::shared_ptr<JobLink> link);
    void detach();

private:
    friend class Job;
    friend struct JobRegistry;
    void cancel(bool evenCommitting = false);
    void cutOff();
    void removeTemporaries();

    std::atomic<Status> status_{Status::Connecting};
    std::atomic<qint64> progress_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> cancellable_{true};
    std::atomic<bool> write_{false};
    std::atomic<bool> leftBehind_{false};
    std::mutex mutex_; // guards what follows, and the change of cancelled_ and cancellable_
    std::condition_variable ended_;
    std::exception_ptr error_;
    std::shared_ptr<JobLink> link_; // while the work may talk to a server
    Job *owner_ = nullptr;          // gone once the job is left behind
    std::vector<QString> temporaries_;
};

// One long operation on a worker thread: a statement, an export, a download.
// It has a status, progress (rows or bytes) and a cancel that never blocks.
// Nothing the work makes is seen by the thread that started it before it has
// finished. Jobs the user asked for are waited for through the program's
// waiter (the windows': quiet, then a progress window); jobs nobody waits for
// tell by finished() that they ended.
class Job : public QObject {
    Q_OBJECT
public:
    using Status = JobState::Status;
    using Work = std::function<void(JobState &state)>;
    enum class Unit { RowsRead, RowsWritten, Bytes };

    Job(QString what, Work work, Unit unit = Unit::RowsRead);
    ~Job() override; // never blocks: a job still running is cancelled and left to end by itself

    const QString &what() const { return what_; }
    Unit unit() const { return unit_; }
    Status status() const { return state_->status(); }
    qint64 progress() const { return state_->progress_.load(std::memory_order_relaxed); }
    bool isFinished() const;
    bool isCancelled() const { return state_->isCancelled(); }
    // A write, once sent, cannot be taken back: a statement set not
    // cancellable hears a cancel only while it connects, before anything is
    // sent, and cancel() leaves it alone from then on.
    void setCancellable(bool on) { state_->write_ = !on; }
    bool isWrite() const { return state_->isWrite(); }
    // Whether a cancel is heard now: not once the work has begun to commit.
    bool isCancellable() const { return state_->cancellable_.load(); }

    void start();
    // Waits for a started job as the program's waiter does (without one, or
    // off the UI thread, it blocks until the job ends); a job not finished
    // after the wait is cancelled, and one that has begun to commit is waited
    // for to its end, unless the program is quitting: the quit then sees it
    // to its end, within its deadline. Throws the job's error, or Cancelled.
    void await();
    void run()
    {
        start();
        await();
    }
    // For a job nobody waited for, once finished() came: throws what await() would.
    void end() const;

    // Any thread, never blocks: the work stops, and a thread of the registry
    // asks the server to cancel a statement, however long it takes to answer.
    void cancel();

    static constexpr const char *workerThreadName = "wms-read";
    static constexpr const char *cancelThreadName = "wms-cancel";

signals:
    void finished(); // from the worker thread, once

private:
    QString what_;
    Unit unit_;
    std::shared_ptr<JobState> state_;
    Work work_;
    bool started_ = false;
};

// How the program waits for a job the user asked for.
class JobWaiter {
public:
    virtual ~JobWaiter() = default;
    // Returns once the job has finished, or once the wait gave up on it.
    virtual void wait(Job &job) = 0;
    // While a wait is under way, background jobs hold their timers.
    virtual bool isWaiting() const = 0;
    // Whether the last wait returned because the program is quitting.
    virtual bool isQuitting() const { return false; }
};

// The registry of the process's jobs: it owns every worker still running,
// left behind or not, and every cancel request in flight.
namespace jobs {
void setWaiter(JobWaiter *waiter);
JobWaiter *waiter();
bool isWaiting();
// Workers and cancel requests still running.
int running();
// Cancels every job, cuts off the links of those that do not end, and waits
// for them all until the deadline; true when none is left running. The
// temporary files of those still running are removed.
bool shutdown(std::chrono::milliseconds deadline);
} // namespace jobs

} // namespace wms
