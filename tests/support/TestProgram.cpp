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

namespace {

// TdmCon lets only Login write its session. The tests stand in for a login
// without its round of statements, so they reach the session the one way C++
// leaves open to code outside the class: a pointer to the member, named in an
// explicit instantiation, where access is not checked.
LoginSession &sessionOf(TdmCon &dmCon);

template <LoginSession TdmCon::*session> struct SessionOf {
    friend LoginSession &sessionOf(TdmCon &dmCon) { return dmCon.*session; }
};
template struct SessionOf<&TdmCon::session_>;

} // namespace

void setWorkPoint(TdmCon &dmCon, const QString &workPoint)
{
    sessionOf(dmCon).glEuPL = workPoint;
}

void actAsLoggedIn(Program &program, const QString &workPoint)
{
    program.dmCon->secureConnections();
    setWorkPoint(*program.dmCon, workPoint);
}
