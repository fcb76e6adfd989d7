#include "data/dataset/Job.h"

#include "data/table/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <thread>
#include <vector>
#ifdef __linux__
#include <pthread.h>
#endif

namespace wms {

namespace {

void nameThread([[maybe_unused]] const char *name)
{
#ifdef __linux__
    pthread_setname_np(pthread_self(), name);
#endif
}

bool onTheUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// Owns every thread the jobs start: their workers and their cancel requests.
// A thread is joined once it has ended, so none is ever detached while the
// program runs, and quitting can tell when none is left.
struct JobRegistry {
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
        std::shared_ptr<JobState> state; // none for a cancel request
    };

    static JobRegistry &instance()
    {
        static JobRegistry registry;
        return registry;
    }

    ~JobRegistry()
    {
        // Only what shutdown() could not end is still here, stuck in a system
        // call; joining it would hang the exit.
        for (Worker &w : workers)
            if (w.thread.joinable())
                w.thread.detach();
    }

    void spawn(const char *name, std::shared_ptr<JobState> state, std::function<void()> body)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([name, done, body = std::move(body)] {
            nameThread(name);
            body();
            done->store(true);
        });
        const std::lock_guard lock(mutex);
        reap();
        workers.push_back({std::move(thread), std::move(done), std::move(state)});
    }

    // Under the mutex.
    void reap()
    {
        std::erase_if(workers, [](Worker &w) {
            if (!w.done->load())
                return false;
            w.thread.join(); // it has run its last line: a moment at most
            return true;
        });
    }

    bool shutdown(std::chrono::milliseconds deadline);

    std::mutex mutex; // guards workers
    std::vector<Worker> workers;
    std::atomic<JobWaiter *> waiter{nullptr};
};

JobState::Status JobState::status() const
{
    const Status s = status_.load();
    const bool ended = s == Status::Done || s == Status::Failed || s == Status::Cancelled;
    return !ended && leftBehind_.load() ? Status::LeftBehind : s;
}

void JobState::setRunning() { status_ = Status::Running; }

void JobState::attach(std::shared_ptr<JobLink> link)
{
    const std::lock_guard lock(mutex_);
    link_ = std::move(link);
    status_ = Status::Running;
}

void JobState::detach()
{
    const std::lock_guard lock(mutex_);
    link_.reset();
}

void JobState::beginCommit()
{
    const std::lock_guard lock(mutex_);
    if (cancelled_)
        throw Cancelled();
    cancellable_ = false;
}

void JobState::removeAtQuit(const QString &path)
{
    const std::lock_guard lock(mutex_);
    temporaries_.push_back(path);
}

void JobState::removeTemporaries()
{
    const std::lock_guard lock(mutex_);
    for (const QString &path : temporaries_) // the work may be making a file there: try again
        for (int tries = 0; tries < 3 && QFileInfo::exists(path); ++tries)
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
}

void JobState::cancel(bool evenCommitting)
{
    std::shared_ptr<JobLink> link;
    {
        const std::lock_guard lock(mutex_);
        if ((!cancellable_ && !evenCommitting) || cancelled_)
            return;
        cancelled_ = true;
        link = link_;
    }
    if (!link)
        return; // still connecting (the worker stops there), or no statement runs
    JobRegistry::instance().spawn(Job::cancelThreadName, nullptr, [link] { link->requestCancel(); });
}

void JobState::cutOff()
{
    // Only while the worker has its link attached: it is the worker's to close.
    const std::lock_guard lock(mutex_);
    if (link_)
        link_->cutOff();
}

Job::Job(QString what, Work work, Unit unit)
    : what_(std::move(what)), unit_(unit), state_(std::make_shared<JobState>()), work_(std::move(work))
{
    state_->owner_ = this;
}

Job::~Job()
{
    if (started_ && !isFinished()) {
        cancel();
        state_->leftBehind_ = true;
    }
    const std::lock_guard lock(state_->mutex_);
    state_->owner_ = nullptr;
}

bool Job::isFinished() const
{
    const Status s = state_->status_.load();
    return s == Status::Done || s == Status::Failed || s == Status::Cancelled;
}

void Job::start()
{
    started_ = true;
    JobRegistry::instance().spawn(workerThreadName, state_, [state = state_, work = work_] {
        std::exception_ptr error;
        try {
            work(*state);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(state->mutex_);
        state->error_ = error;
        state->status_ = !error ? Status::Done : state->isCancelled() ? Status::Cancelled : Status::Failed;
        state->ended_.notify_all();
        if (state->owner_)
            emit state->owner_->finished();
    });
}

void Job::await()
{
    if (!started_)
        start();
    JobWaiter *waiter = onTheUiThread() ? jobs::waiter() : nullptr;
    if (waiter && !isFinished()) {
        waiter->wait(*this);
        if (!isFinished())
            cancel(); // the user, or a window closing, gave up on it; refused once it commits
        if (!isFinished() && !isCancelled() && waiter->isQuitting())
            throw Error(QStringLiteral("The program quit before %1 ended: whether it was done is not known").arg(what_),
                        ErrorKind::Cancelled);
    }
    if (!isFinished() && (!waiter || !isCancelled())) {
        // Nothing to show meanwhile, or a commit that must be seen to its end.
        std::unique_lock lock(state_->mutex_);
        state_->ended_.wait(lock, [this] { return isFinished(); });
    }
    end();
}

void Job::end() const
{
    const std::lock_guard lock(state_->mutex_);
    if (!isFinished() || (state_->error_ && isCancelled()))
        throw Cancelled();
    if (state_->error_)
        std::rethrow_exception(state_->error_);
    // Done: a cancel that came after the last row is too late to matter.
}

void Job::cancel() { state_->cancel(); }

namespace jobs {

void setWaiter(JobWaiter *waiter) { JobRegistry::instance().waiter = waiter; }

JobWaiter *waiter() { return JobRegistry::instance().waiter.load(); }

bool isWaiting()
{
    const JobWaiter *w = waiter();
    return w && w->isWaiting();
}

int running()
{
    JobRegistry &registry = JobRegistry::instance();
    const std::lock_guard lock(registry.mutex);
    registry.reap();
    return int(registry.workers.size());
}

bool shutdown(std::chrono::milliseconds deadline) { return JobRegistry::instance().shutdown(deadline); }

} // namespace jobs

bool JobRegistry::shutdown(std::chrono::milliseconds deadline)
{
    JobRegistry &registry = *this;
    const auto until = std::chrono::steady_clock::now() + deadline;
    const auto states = [&registry] {
        std::vector<std::shared_ptr<JobState>> s;
        const std::lock_guard lock(registry.mutex);
        registry.reap();
        for (const JobRegistry::Worker &w : registry.workers)
            if (w.state)
                s.push_back(w.state);
        return s;
    };
    const auto waitUntil = [&registry](std::chrono::steady_clock::time_point t) {
        while (std::chrono::steady_clock::now() < t) {
            {
                const std::lock_guard lock(registry.mutex);
                registry.reap();
                if (registry.workers.empty())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // Every job asked to stop, writes too: the server rolls back what was not committed.
    for (const auto &state : states())
        state->cancel(true);
    if (waitUntil(std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(300))))
        return true;
    // Whatever still waits on a link that no longer answers is cut off from it.
    for (const auto &state : states())
        state->cutOff();
    if (waitUntil(until))
        return true;
    // The process ends without them: nothing they made on their way may stay.
    for (const auto &state : states())
        state->removeTemporaries();
    return false;
}

} // namespace wms
