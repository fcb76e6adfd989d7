#include "data/pg/StatementJob.h"

#include "data/table/Error.h"

#include <libpq-fe.h>
#ifdef _WIN32
#include <winsock2.h>
#define SHUT_RDWR SD_BOTH
#else
#include <sys/socket.h>
#endif

namespace wms {

namespace {

// A statement's connection as a job's link.
class StatementLink : public JobLink {
public:
    explicit StatementLink(pg_conn *conn) : cancel_(PQgetCancel(conn), &PQfreeCancel), socket_(PQsocket(conn)) {}

    void requestCancel() override
    {
        // PQcancel connects to the server and waits for its answer; a dead
        // link holds it until the keepalive settings, which it shares, give up.
        char message[256];
        if (cancel_)
            PQcancel(cancel_.get(), message, int(sizeof message)); // a failure leaves the statement to end by itself
    }

    void cutOff() override
    {
        // Only shut, never closed: the worker's libpq call then fails at once,
        // and the worker closes it.
        if (socket_ >= 0)
            ::shutdown(socket_, SHUT_RDWR);
    }

private:
    std::unique_ptr<pg_cancel, void (*)(pg_cancel *)> cancel_;
    int socket_;
};

} // namespace

std::unique_ptr<Job> statementJob(const Connection &connection, QString what,
                                  std::function<void(pg_conn *, JobState &)> work)
{
    return std::make_unique<Job>(std::move(what), [connection, work = std::move(work)](JobState &state) {
        Lease conn = connection.lease(state.cancelFlag());
        {
            state.attach(std::make_shared<StatementLink>(conn.get()));
            struct Detach {
                JobState &state;
                ~Detach() { state.detach(); } // before the connection closes its socket
            } detach{state};
            if (state.isWrite())
                state.beginCommit(); // nothing sent yet: a cancel until here stops it
            else if (state.isCancelled())
                throw Cancelled();
            work(conn.get(), state);
        }
        // Detached by now, so no cancel request can still reach its server:
        // a link that a cancel may have touched is never kept.
        if (!state.isCancelled())
            conn.giveBack();
    });
}

} // namespace wms
