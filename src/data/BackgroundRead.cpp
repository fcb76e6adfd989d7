#include "data/BackgroundRead.h"

#include "data/Error.h"

#include <libpq-fe.h>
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

} // namespace

BackgroundRead::BackgroundRead(Connection connection, QString what, Work work)
    : what_(std::move(what)), state_(new State(std::move(connection), std::move(work)))
{
    state_->owner_ = this;
}

BackgroundRead::~BackgroundRead()
{
    if (worker_.joinable()) {
        cancel();
        endWorker();
    }
    const std::lock_guard lock(state_->mutex_);
    state_->owner_ = nullptr;
}

void BackgroundRead::start() { worker_ = std::thread([state = state_] { work(state); }); }

void BackgroundRead::run()
{
    start();
    await();
}

void BackgroundRead::await()
{
    if (ReadWaiter *waiter = state_->connection_.readWaiter()) {
        if (!isFinished())
            waiter->wait(*this);
        if (!isFinished()) // cancelled by the user, or the program is closing
            cancel();
        endWorker();
    } else {
        worker_.join();
    }
    throwIfFailed();
}

void BackgroundRead::end()
{
    endWorker();
    throwIfFailed();
}

void BackgroundRead::throwIfFailed() const
{
    const std::lock_guard lock(state_->mutex_);
    if (!state_->finished_ || (state_->error_ && isCancelled()))
        throw Cancelled();
    if (state_->error_)
        std::rethrow_exception(state_->error_);
    // Every row is in: a cancel that came after them is too late to matter.
}

void BackgroundRead::cancel()
{
    if (state_->cancelled_.exchange(true))
        return;
    const std::lock_guard lock(state_->mutex_);
    if (!state_->cancelHandle_)
        return; // still connecting (the worker stops there) or already done
    // PQcancel connects to the server and waits for it, without a time limit.
    std::thread([handle = state_->cancelHandle_] {
        nameThread(cancelThreadName);
        char message[256];
        PQcancel(handle.get(), message, int(sizeof message)); // a failure leaves the statement to end by itself
    }).detach();
}

void BackgroundRead::endWorker()
{
    if (!worker_.joinable())
        return;
    std::unique_lock lock(state_->mutex_);
    if (state_->ended_.wait_for(lock, std::chrono::milliseconds(cancelGraceMs), [this] { return state_->finished_.load(); })) {
        lock.unlock();
        worker_.join();
    } else {
        state_->owner_ = nullptr;
        worker_.detach(); // it ends by itself, on what it owns
    }
}

void BackgroundRead::work(const std::shared_ptr<State> &state)
{
    nameThread(readThreadName);
    std::exception_ptr error;
    try {
        const PgConnHandle conn = state->connection_.connect(&state->cancelled_);
        {
            const std::lock_guard lock(state->mutex_);
            state->cancelHandle_.reset(PQgetCancel(conn.get()), &PQfreeCancel);
        }
        if (state->isCancelled())
            throw Cancelled();
        state->work_(conn.get(), *state);
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard lock(state->mutex_);
    state->cancelHandle_.reset();
    state->error_ = error;
    state->finished_ = true;
    state->ended_.notify_all();
    if (state->owner_)
        emit state->owner_->finished();
}

} // namespace wms
