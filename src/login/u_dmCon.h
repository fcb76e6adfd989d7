#pragma once

#include "data/PgConnection.h"
#include "data/ResultSet.h"
#include "ui/ReadProgress.h"

#include <QObject>

namespace wms {
struct Settings;
}

// The connection module: the three connections, the result sets that the
// login runs in the company database, and the login state that the windows read.
class TdmCon : public QObject {
    Q_OBJECT
public:
    // applicationKey: how the three connections name themselves to the server.
    TdmCon(const wms::Settings &settings, const QString &applicationKey, QObject *parent = nullptr);

private:
    wms::ReadProgress readProgress_; // every read on the connections waits through it; outlives them

public:
    wms::Connection conTez;    // company database; a login repoints it
    wms::Connection conTezMob; // registry
    wms::Connection conTezGen; // general database; no query runs on it

    wms::ResultSet dsEmitent;
    wms::ResultSet dsAplicatieMob;
    wms::ResultSet dsAplicatieMobEmitent;
    wms::ResultSet dsEu;
    wms::ResultSet dsSuperLoginLogApl;

    // Login state, in declaration order.
    QString glNumeFirma;
    QString glUser;
    QString glUserPass;
    QString glUserRol;
    QString glEuPL;
    QString glEuPOS;
    QString glJasIP;
    QString glJasProtocol;
    QString glProfi_company;
    QString glProfi_userName;
    bool glEuDaNuModifDataListare = false;
    QString glEuMagSursaDefault;
    bool glDaNuEmisCalculator = false;

    // Passwords cross the network: from a login on, the three connections use
    // SSL in the configured mode (require, or a verified one).
    void secureConnections();

    // One audit row for a login: user glUser, this application, action "in".
    void writeLoginAudit(const QString &applicationKey);

private:
    void DataModuleCreate(const wms::Settings &settings);
};
