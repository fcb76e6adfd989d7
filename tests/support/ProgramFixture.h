#pragma once

#include "app/Program.h"
#include "app/u_wMenuWMS.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_mLogin.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"

#include <QDateTime>
#include <gtest/gtest.h>

// The whole program over a scratch company made from a fixture file, logged
// in at work point PL1 as a login would leave it; the clock, when given, set
// before the windows exist (they take their first dates when made).
struct ScratchProgram {
    explicit ScratchProgram(const QString &fixture, const QDateTime &now = {})
        : clockStarted(!now.isValid() || testServices().startAt(now)), db(testFile(fixture))
    {
        actAsLoggedIn(program, QStringLiteral("PL1"));
    }
    ~ScratchProgram() { testServices().clock = {}; }

    bool clockStarted;
    ScratchDatabase db;
    Program program{companySettings(db), testServices(), testApplicationKey()};
};

// The program's windows, each by what it is.
struct ProgramWindows {
    explicit ProgramWindows(Program &program)
        : menu(*program.wMenuWMS), login(*program.mLogin), browser(*program.wDocumenteWMS),
          viewer(*program.wVeziScanari), analysis(*program.wWmsXqAnalizaLivrari), filter(*program.mFilterDs),
          exporter(*program.wExportDataSet)
    {
    }

    TwMenuWMS &menu;
    TmLogin &login;
    TwDocumenteWMS &browser;
    TwVeziScanari &viewer;
    TwWmsXqAnalizaLivrari &analysis;
    TmFilterDs &filter;
    TwExportDataSet &exporter;
};

// The window tests' fixture: the program over its company, and its windows.
class ProgramFixture : public ::testing::Test, protected ScratchProgram, protected ProgramWindows {
protected:
    explicit ProgramFixture(const QString &fixture, const QDateTime &now = {})
        : ScratchProgram(fixture, now), ProgramWindows(program)
    {
    }
};
