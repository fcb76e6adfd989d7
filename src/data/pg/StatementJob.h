#pragma once

#include "data/dataset/Job.h"
#include "data/pg/Connection.h"

#include <functional>
#include <memory>

namespace wms {

// A statement as a job, over a connection of its own while it runs, a kept
// one or a new one (Connection::lease): connecting stops at a cancel; once
// connected, the work runs, and a cancel reaches the server. The link is
// kept for the next statement only when the work ended without an error and
// without a cancel.
std::unique_ptr<Job> statementJob(const Connection &connection, QString what,
                                  std::function<void(pg_conn *conn, JobState &state)> work);

} // namespace wms
