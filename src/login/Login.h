#pragma once

#include "data/pg/ResultSet.h"

#include <QString>

class TdmCon;

// "http" when the server address holds 8080 anywhere, otherwise "https".
QString jasProtocolFor(const QString &jasIp);

// The login's steps, without a window: the company looked up in the
// registry, the company connection repointed at the company's server, the
// user, the application and its role checked, then the login state of the
// connection module filled and the audit row written. It is the one writer
// of that state (TdmCon::session()).
class Login {
public:
    // applicationKey: the application the user logs in to, as the registry
    // of applications and the audit log name it.
    Login(TdmCon &dmCon, const QString &applicationKey);

    // Throws wms::Error with the refusal's message; what came before the
    // refusal stays done. The login result sets are closed on every exit.
    void logIn(const QString &company, const QString &user, const QString &password);

    wms::ResultSet dsTezMobil; // the company in the registry

private:
    void closeLoginResultSets();
    // One audit row for the login: user glUser, this application, action "in".
    void writeLoginAudit();

    TdmCon &dm_;
    QString applicationKey_;
};
