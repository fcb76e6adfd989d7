#include "support/TestProgram.h"

#include "app/Program.h"
#include "login/u_dmCon.h"

QString testApplicationKey() { return QStringLiteral("wWmsXQ"); }

wms::Settings companySettings(const ScratchDatabase &db)
{
    wms::Settings s = wms::Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
    s.file.clear(); // the windows keep no places between tests
    s.conTez = db.settings();
    return s;
}

wms::Settings loginSettings(const ScratchDatabase &db)
{
    wms::Settings s = companySettings(db);
    s.conTezMob = db.settings();
    s.conTezMob.sslMode = QStringLiteral("disable");
    s.conTez.host = QStringLiteral("192.0.2.1");
    s.conTez.database = QStringLiteral("tez1");
    return s;
}

// Stands in for a login: TdmCon names it as the one writer of its session
// besides Login.
struct TestLogin {
    static LoginSession &session(TdmCon &dmCon) { return dmCon.session_; }
};

void setWorkPoint(TdmCon &dmCon, const QString &workPoint)
{
    TestLogin::session(dmCon).glEuPL = workPoint;
}

void actAsLoggedIn(Program &program, const QString &workPoint)
{
    program.dmCon->secureConnections();
    setWorkPoint(*program.dmCon, workPoint);
}
