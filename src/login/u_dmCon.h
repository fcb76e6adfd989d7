#pragma once

#include "data/ResultSet.h"
#include "login/Connections.h"

#include <QObject>

namespace wms {
struct Settings;
}

// The connection module: the three connections (conTez, conTezMob, conTezGen,
// in Connections), the result sets that the login runs in the company
// database, and the login state that the windows read.
class TdmCon : public QObject, public Connections {
    Q_OBJECT
public:
    // applicationKey: how the three connections name themselves to the server.
    TdmCon(const wms::Settings &settings, const QString &applicationKey, QObject *parent = nullptr);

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

    // One audit row for a login: user glUser, this application, action "in".
    void writeLoginAudit(const QString &applicationKey);

private:
    void DataModuleCreate(const wms::Settings &settings);
};
