#pragma once

#include "data/pg/Connection.h"
#include "data/pg/ConnectionPool.h"

#include <memory>

namespace wms {
struct Settings;
}

// The program's three connections, as the settings describe them and named
// to the server with the application key. Links that ended their statement
// cleanly wait in one pool for the next statement to the same place, for the
// idle time the settings give; all are closed when this goes.
class Connections {
public:
    Connections(const wms::Settings &settings, const QString &applicationKey);
    ~Connections();
    Connections(const Connections &) = delete;
    Connections &operator=(const Connections &) = delete;

    wms::Connection conTez;    // company database; a login repoints it
    wms::Connection conTezMob; // registry
    wms::Connection conTezGen; // general database; no query runs on it

    // Passwords cross the network: from a login on, the three connections use
    // SSL in the configured mode (require, or a verified one).
    void secureConnections();

    wms::ConnectionPool &pool() const { return *pool_; }

private:
    // Shared with the statements still running: one left behind gives its
    // link back to a closed pool, which closes it.
    std::shared_ptr<wms::ConnectionPool> pool_;
};
