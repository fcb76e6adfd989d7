#pragma once

namespace wms {

// Waits up to waitMs (0: just looks) for a libpq socket to be readable or
// writable. Returns whether it is; throws a network Error when the wait itself
// fails. An interrupted wait counts as not ready.
bool socketReady(int socket, bool forReading, int waitMs);

// What libpq cannot set on Windows (it sets only the keepalive's idle time
// and interval there): 3 probes unanswered, or data unacknowledged for 25 s,
// end the link, as keepalives_count and tcp_user_timeout do elsewhere.
// Nothing to do on other systems.
void endDeadLinksAsElsewhere(int socket);

} // namespace wms
