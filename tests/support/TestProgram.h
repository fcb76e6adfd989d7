#pragma once

#include "config/Settings.h"
#include "support/TestDb.h"

// The program over a scratch database, for the window tests.

// The application key the tests' program is handed: an active application of
// the login tests' company.
QString testApplicationKey();

// The program's settings with the company connection on this database.
wms::Settings companySettings(const ScratchDatabase &db);

// The settings a login starts from when this database is both the registry
// and the company: the registry without SSL, as the menu leaves it, and the
// company connection at its built-in address, which a login repoints.
wms::Settings loginSettings(const ScratchDatabase &db);

class Program;
class TdmCon;
// What a login leaves behind for the windows: SSL required on the
// connections and the user's work point.
void actAsLoggedIn(Program &program, const QString &workPoint);
// Only the user's work point, as a login would leave it.
void setWorkPoint(TdmCon &dmCon, const QString &workPoint);
