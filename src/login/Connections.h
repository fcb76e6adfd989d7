#pragma once

#include "data/Connection.h"

namespace wms {
struct Settings;
}

// The program's three connections, as the settings describe them and named
// to the server with the application key.
class Connections {
public:
    Connections(const wms::Settings &settings, const QString &applicationKey);
    Connections(const Connections &) = delete;
    Connections &operator=(const Connections &) = delete;

    wms::Connection conTez;    // company database; a login repoints it
    wms::Connection conTezMob; // registry
    wms::Connection conTezGen; // general database; no query runs on it

    // Passwords cross the network: from a login on, the three connections use
    // SSL in the configured mode (require, or a verified one).
    void secureConnections();
};
