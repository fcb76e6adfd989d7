#pragma once

namespace wms {

// Waits up to waitMs (0: just looks) for a libpq socket to be readable or
// writable. Returns whether it is; throws a network Error when the wait itself
// fails. An interrupted wait counts as not ready.
bool socketReady(int socket, bool forReading, int waitMs);

} // namespace wms
