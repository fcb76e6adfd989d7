#pragma once

#include "data/pg/ResultSet.h"
#include "login/Connections.h"
#include "login/LoginSession.h"

#include <QObject>

namespace wms {
struct Settings;
}

// The connection module: the three connections (conTez, conTezMob, conTezGen,
// in Connections), the result sets that the login runs in the company
// database, and the login state (LoginSession) that the windows read.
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

    // The login state; only Login writes it.
    const LoginSession &session() const { return session_; }

private:
    friend class Login;

    void DataModuleCreate(const wms::Settings &settings);

    LoginSession session_;
};
