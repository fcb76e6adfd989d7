#pragma once

#include "app/Program.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"

#include <QDateTime>
#include <gtest/gtest.h>

// The whole program over a scratch company made from a fixture file, logged
// in at work point PL1 as a login would leave it; the clock, when given, set
// before the windows exist (they take their first dates when made).
class ProgramFixture : public ::testing::Test {
protected:
    explicit ProgramFixture(const QString &fixture, const QDateTime &now = {})
        : clockStarted(!now.isValid() || testServices().startAt(now)), db(testFile(fixture))
    {
        actAsLoggedIn(program, QStringLiteral("PL1"));
    }
    ~ProgramFixture() override { testServices().clock = {}; }

    bool clockStarted;
    ScratchDatabase db;
    Program program{companySettings(db), testServices(), testApplicationKey()};
};
