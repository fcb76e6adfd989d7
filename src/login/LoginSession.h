#pragma once

#include <QString>

// What a login found out, read by the windows for the rest of the run; in
// declaration order. Windows see it read-only through TdmCon::session(); the
// login writes it.
struct LoginSession {
    QString glNumeFirma;
    QString glUser;
    QString glUserPass; // a secret: never logged or shown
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
};

// Who is logged in, where: the status line of the menu and the browser.
inline QString sessionLine(const LoginSession &session)
{
    return QStringLiteral("Utilizator %1, firma %2, punct de lucru %3").arg(session.glUser, session.glNumeFirma, session.glEuPL);
}
