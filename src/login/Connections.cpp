/*
 * Builds the three connections from their settings, each carrying the application key as its name,
 * and gives all three one pool whose idle time comes from the settings; the destructor closes that
 * pool.
 */
#include "login/Connections.h"

#include "config/Settings.h"

using namespace wms;

namespace {

// The settings arrive by value, so only this copy gets the application key as its name.
ConnectionSettings named(ConnectionSettings settings, const QString &applicationKey)
{
    settings.applicationName = applicationKey;
    return settings;
}

} // namespace

Connections::Connections(const Settings &settings, const QString &applicationKey)
    : conTez(named(settings.conTez, applicationKey)),
      conTezMob(named(settings.conTezMob, applicationKey)),
      conTezGen(named(settings.conTezGen, applicationKey)),
      pool_(std::make_shared<ConnectionPool>(std::chrono::seconds(settings.idleSeconds)))
{
    for (Connection *c : {&conTez, &conTezMob, &conTezGen})
        c->setPool(pool_);
}

Connections::~Connections() { pool_->close(); }

void Connections::secureConnections()
{
    for (Connection *c : {&conTezMob, &conTezGen, &conTez})
        c->requireSsl(); // the configured mode: require unless the settings ask for a verified one
}
