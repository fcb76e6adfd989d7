#include "data/BackgroundRead.h"

#include "data/Error.h"

#include <libpq-fe.h>
#ifdef __linux__
#include <pthread.h>
#endif

namespace wms {

void BackgroundRead::CancelDeleter::operator()(pg_cancel *c) const { PQfreeCancel(c); }

BackgroundRead::BackgroundRead(Connection connection, QString what, Work work)
    : connection_(std::move(connection)), what_(std::move(what)), work_(std::move(work))
{
}

BackgroundRead::~BackgroundRead()
{
    if (worker_.joinable()) {
        cancel();
        worker_.join();
    }
}

void BackgroundRead::run()
{
    worker_ = std::thread([this] { work(); });
    if (ReadWaiter *waiter = connection_.readWaiter()) {
        waiter->wait(*this);
        if (!isFinished()) // the waiter gave up: the program is closing
            cancel();
    }
    join();
    if (cancelled_)
        throw Cancelled();
    if (error_)
        std::rethrow_exception(error_);
}

void BackgroundRead::cancel()
{
    cancelled_ = true;
    const std::lock_guard lock(mutex_);
    if (cancelHandle_) {
        char message[256];
        PQcancel(cancelHandle_.get(), message, int(sizeof message)); // a failure leaves the read to end by itself
    }
}

void BackgroundRead::join()
{
    if (worker_.joinable())
        worker_.join();
}

void BackgroundRead::work()
{
#ifdef __linux__
    pthread_setname_np(pthread_self(), readThreadName);
#endif
    try {
        const PgConnHandle conn = connection_.connect();
        {
            const std::lock_guard lock(mutex_);
            cancelHandle_.reset(PQgetCancel(conn.get()));
        }
        if (!cancelled_)
            work_(conn.get(), *this);
        const std::lock_guard lock(mutex_);
        cancelHandle_.reset();
    } catch (...) {
        error_ = std::current_exception();
        const std::lock_guard lock(mutex_);
        cancelHandle_.reset();
    }
    finished_ = true;
    emit finished();
}

} // namespace wms
