/*
 * Tests database/idleSeconds and the disconnected mode that it drives. The first test writes each
 * value to a cleared INI file and checks that Settings::load either takes it or throws an Error
 * naming the key. The second test runs a logged-in program against a scratch database. It counts
 * the server sessions opened under the test's application name after a search, after the idle time
 * has passed, and after the program is destroyed.
 */
#include "app/Program.h"
#include "config/Settings.h"
#include "data/table/Error.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui_u_wDocumenteWMS.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace wms;

TEST(KeptLinks, TheIdleTimeComesFromTheSettings)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("wWmsXQ.ini"));
    const struct {
        const char *value; // none: not in the file
        std::optional<int> seconds; // none: refused
    } cases[] = {{nullptr, 30}, {"0", 0}, {"5", 5}, {"-1", {}}, {"1.5", {}}, {"soon", {}}};
    for (const auto &c : cases) {
        QSettings s(ini, QSettings::IniFormat);
        // Cleared each round, so the previous case's value cannot stand in for an unset one.
        s.clear();
        if (c.value)
            s.setValue(QStringLiteral("database/idleSeconds"), QString::fromLatin1(c.value));
        s.sync();
        try {
            const Settings settings = Settings::load(ini);
            EXPECT_EQ(std::optional<int>(settings.idleSeconds), c.seconds) << (c.value ? c.value : "unset");
        } catch (const Error &e) {
            // A case that expects a value and lands here fails, because its seconds are set.
            EXPECT_FALSE(c.seconds) << c.value << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("database/idleSeconds"))) << e.what();
        }
    }
}

// The disconnected mode with links kept: once the idle time has passed after
// a search, the program holds no session on the server, and once the
// program ends it holds none at once.
TEST(KeptLinks, AnIdleProgramHoldsNoSessionOnTheServer)
{
    ScratchDatabase db(QStringLiteral("insert into magazie values ('M1', 'PL1'); "
                                      "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) "
                                      "values ('2024-05-10', 'Inv', '1', 'M1')"));
    const auto sessions = [&] {
        // Only sessions in this database and under this application name count, so other
        // connections to the server are left out.
        return db.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = '%1' and application_name = '%2'")
                           .arg(db.name(), testApplicationKey()))
            .toInt();
    };
    Settings settings = companySettings(db);
    // One second, so the 4000 ms wait below leaves room for the disconnect.
    settings.idleSeconds = 1;
    testServices().clear();
    auto program = std::make_unique<Program>(settings, testServices(), testApplicationKey());
    actAsLoggedIn(*program, QStringLiteral("PL1"));
    TwDocumenteWMS &browser = *program->wDocumenteWMS;
    browser.form().DateEdit1->setDate(QDate(2024, 5, 1));
    const auto search = [&] {
        QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
        ASSERT_EQ(browser.dsDoc.recordCount(), 1);
    };

    search();
    EXPECT_GE(sessions(), 1); // kept for the next statement
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessions() == 0; }, 4000));

    search();
    EXPECT_GE(sessions(), 1);
    // Destroying the program must end its session without waiting out the idle time, within 2000
    // ms.
    program.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessions() == 0; }, 2000));
    // Nothing went wrong silently: every error box the program showed is recorded by the test
    // services.
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}
