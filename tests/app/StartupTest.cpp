/*
 * Builds a whole Program over a temporary home folder and a settings file that does not exist,
 * then checks the windows it creates, the login state and connection settings it starts with, and
 * the menu's path from the login dialog to the document browser. The fixture relies on member
 * order: the folder, then the home with its sound files, then the settings, then the Program, and
 * last the reference into the menu's form. The two free tests use their own scratch databases to
 * check the login result sets and the application name the server sees.
 */
#include "app/Program.h"
#include "app/u_wMenuWMS.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "login/u_mLogin.h"
#include "sound/u_mProc.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui_u_wMenuWMS.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// The login window fetches missing sound files when shown; these tests put
// them in the home folder beforehand.
QString homeWithSounds(const QTemporaryDir &dir)
{
    // Each file is created empty; only its existence is needed, so the login window has nothing to
    // fetch.
    for (const QString &name : TmLogin::soundFiles) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
    }
    // This runs while the fixture is built, before its Program member, so the program already
    // reads this home folder.
    testServices().home = dir.path();
    return dir.path();
}

class StartupTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are initialised in declaration order, so the folder exists and the sound files are
    // written before the Program below is constructed.
    QString home = homeWithSounds(dir);
    // The file is never written here, so every value comes from the built-in defaults that the
    // next test checks.
    Settings settings = Settings::load(dir.filePath(QStringLiteral("none.ini")));
    Program program{settings, testServices(), testApplicationKey()};
    // The reference is bound after the program, which is declared above it, and stays valid as
    // long as the fixture lives.
    Ui::TwMenuWMS &menu = program.wMenuWMS->form();
};

} // namespace

TEST_F(StartupTest, TenInstancesInOrderEachWithItsCaptionAndSize)
{
    // The creation order has ten names, but only eight of them appear in the window table below:
    // dmCon and mProcList are not checked as windows.
    EXPECT_EQ(program.creationOrder(),
              QStringList({"dmCon", "wMenuWMS", "mLogin", "wDocumenteWMS", "mProc", "mProcList",
                           "wWmsXqAnalizaLivrari", "wExportDataSet", "mFilterDs", "wVeziScanari"}));
    struct Window {
        QWidget *widget;
        const char *className, *caption;
        QSize size;
    };
    const Window windows[] = {
        {program.wMenuWMS.get(), "TwMenuWMS", "wMenuWMS", {330, 480}},
        {program.mLogin.get(), "TmLogin", "mLogin", {415, 196}},
        {program.wDocumenteWMS.get(), "TwDocumenteWMS", "wDocumenteWMS", {912, 704}},
        {(program.mProc.get()), "TmProc", "Form1", {600, 480}},
        {(program.wWmsXqAnalizaLivrari.get()), "TwWmsXqAnalizaLivrari",
         "wWmsXqAnalizaLivrari", {1208, 518}},
        {(program.wExportDataSet.get()), "TwExportDataSet", "wExportDataSet", {179, 176}},
        {(program.mFilterDs.get()), "TmFilterDs", "mFilterDs", {492, 56}},
        {(program.wVeziScanari.get()), "TwVeziScanari", "wVeziScanari", {1032, 700}},
    };
    for (const Window &w : windows) {
        EXPECT_STREQ(w.widget->metaObject()->className(), w.className);
        EXPECT_EQ(w.widget->windowTitle().toStdString(), w.caption);
        // The designed size is the least: a window grows where its texts need more room in this font,
        // by no more than a few lines' tails.
        EXPECT_GE(w.widget->width(), w.size.width()) << w.caption;
        // Only the height has an upper bound. For wMenuWMS this allows 480 to 492 pixels, while
        // the width may grow freely.
        EXPECT_GE(w.widget->height(), w.size.height()) << w.caption;
        EXPECT_LE(w.widget->height(), w.size.height() + 12) << w.caption;
        // A fresh program shows none of these windows; each is shown only on demand.
        EXPECT_FALSE(w.widget->isVisible()) << w.caption;
    }
}

TEST_F(StartupTest, LoginStateAndConnectionsStartFromTheSettings)
{
    TdmCon &dm = *program.dmCon;
    const LoginSession &session = dm.session();
    EXPECT_EQ(session.glUser, QStringLiteral("B2B"));
    EXPECT_TRUE(session.glUserPass.isEmpty()); // a password has no built-in value
    for (const QString *text : {&session.glNumeFirma, &session.glUserRol, &session.glEuPL, &session.glEuPOS, &session.glJasIP,
                                &session.glJasProtocol, &session.glProfi_company, &session.glProfi_userName, &session.glEuMagSursaDefault})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_FALSE(session.glEuDaNuModifDataListare);
    EXPECT_FALSE(session.glDaNuEmisCalculator);
    // The menu switched SSL off on the registry and company connections only.
    EXPECT_EQ(dm.conTezMob.settings().sslMode, QStringLiteral("disable"));
    EXPECT_EQ(dm.conTez.settings().sslMode, QStringLiteral("disable"));
    EXPECT_TRUE(dm.conTezGen.settings().sslMode.isEmpty());
    EXPECT_EQ(dm.conTez.settings().database, QStringLiteral("tez1"));
    EXPECT_EQ(dm.conTez.settings().connectTimeout, 15);

    // The values are written to a second file in the same temporary folder. The fixture's program
    // never reads that file.
    const QString ini = dir.filePath(QStringLiteral("wWmsXQ.ini"));
    {
        // The inner block destroys the QSettings object, which writes the file before
        // Settings::load reads it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("conTez/host"), QStringLiteral("10.1.2.3"));
        s.setValue(QStringLiteral("conTezMob/port"), 6543);
        s.setValue(QStringLiteral("database/user"), QStringLiteral("other"));
        s.setValue(QStringLiteral("database/passfile"), QStringLiteral("/secure/pgpass"));
        s.setValue(QStringLiteral("login/user"), QStringLiteral("U1"));
        s.setValue(QStringLiteral("login/password"), QStringLiteral("from-settings"));
    }
    const Settings fromFile = Settings::load(ini);
    // This TdmCon is built directly rather than through a Program. Each key overrides only its own
    // default, and the database/ keys reach conTezGen's user and passfile.
    TdmCon configured(fromFile, testApplicationKey());
    EXPECT_EQ(configured.session().glUser, QStringLiteral("U1"));
    EXPECT_EQ(configured.session().glUserPass, QStringLiteral("from-settings"));
    EXPECT_EQ(configured.conTez.settings().host, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(configured.conTezMob.settings().port, 6543);
    EXPECT_EQ(configured.conTezGen.settings().user, QStringLiteral("other"));
    EXPECT_EQ(configured.conTezGen.settings().passfile, QStringLiteral("/secure/pgpass"));
}

TEST_F(StartupTest, MenuGoesFromLoginToDocumenteOnlyWithResultOk)
{
    program.wMenuWMS->show();
    // The menu is made the active window before Enter is sent to it.
    QApplication::setActiveWindow(program.wMenuWMS.get());
    EXPECT_TRUE(menu.Layout1->isVisible());
    EXPECT_FALSE(menu.Layout2->isVisible());
    EXPECT_EQ(menu.Layout1->geometry(), QRect(0, 0, 330, 41));
    EXPECT_EQ(menu.ButtonLogin->geometry(), QRect(0, 0, 73, 41));

    QTest::keyClick(program.wMenuWMS.get(), Qt::Key_Return); // Enter presses Login
    ASSERT_TRUE(program.mLogin->isVisible());
    EXPECT_TRUE(program.mLogin->isModal());
    // Any result other than 1 leaves the menu on Layout1; only done(1) below switches it to
    // Layout2.
    program.mLogin->done(2); // Cancel
    EXPECT_TRUE(menu.Layout1->isVisible());

    QTest::mouseClick(menu.ButtonLogin, Qt::LeftButton); // shown anew
    ASSERT_TRUE(program.mLogin->isVisible());
    program.mLogin->reject(); // the close box
    EXPECT_TRUE(menu.Layout1->isVisible());

    QTest::mouseClick(menu.ButtonLogin, Qt::LeftButton);
    program.mLogin->done(1); // OK
    EXPECT_FALSE(menu.Layout1->isVisible());
    EXPECT_TRUE(menu.Layout2->isVisible());
    // After login, Layout2 takes the whole 330 by 480 window, where Layout1 was a 41 pixel strip.
    EXPECT_EQ(menu.Layout2->geometry(), QRect(0, 0, 330, 480)); // all of the window now
    EXPECT_EQ(menu.Button1->geometry(), QRect(8, 8, 113, 44));
    EXPECT_TRUE(menu.Button1->hasFocus());
    EXPECT_EQ(menu.Label2->text(), menu.Label1->text());

    QTest::mouseClick(menu.Button1, Qt::LeftButton);
    EXPECT_TRUE(program.wDocumenteWMS->isVisible());
    QTest::mouseClick(menu.Button1, Qt::LeftButton); // the one window, raised again
    EXPECT_TRUE(program.wDocumenteWMS->isVisible());
    // One occurrence among the top-level widgets shows that the second click raised the same
    // window rather than creating another.
    EXPECT_EQ(QApplication::topLevelWidgets().count(program.wDocumenteWMS.get()), 1);
    program.wDocumenteWMS->hide();
}

TEST(DatabaseContract, LoginResultSetsOpenWithEveryDeclaredField)
{
    ScratchDatabase db(testFile(QStringLiteral("app/company_rows.sql")));
    QTemporaryDir dir;
    Settings settings = Settings::load(dir.filePath(QStringLiteral("none.ini")));
    settings.conTez = db.settings();
    TdmCon dm(settings, testApplicationKey());
    // These counts are the fields each result set declares, checked before any row is read.
    EXPECT_EQ(dm.dsEmitent.declaredFields().size(), 64u);
    EXPECT_EQ(dm.dsEu.declaredFields().size(), 117u);

    dm.dsEmitent.setParam(QStringLiteral("pEmitent"), QStringLiteral("ana"));
    dm.dsEmitent.setParam(QStringLiteral("pP"), QStringLiteral("secret"));
    dm.dsEmitent.open();
    EXPECT_EQ(dm.dsEmitent.recordCount(), 1);
    EXPECT_EQ(dm.dsEmitent.value(QStringLiteral("eu_punct_lucru")).toString(), QStringLiteral("PL Cluj"));

    dm.dsEu.open();
    EXPECT_EQ(dm.dsEu.recordCount(), 2);
    EXPECT_EQ(dm.dsEu.value(QStringLiteral("jas_ip")).toString(), QStringLiteral("10.0.0.5:8080"));

    // The key is spelled differently here than in the next result set, and with these fixture rows
    // both spellings find their rows.
    dm.dsAplicatieMob.setParam(QStringLiteral("pAplicatieMob"), QStringLiteral("Wwmsxq"));
    dm.dsAplicatieMob.open();
    EXPECT_EQ(dm.dsAplicatieMob.recordCount(), 1);

    dm.dsAplicatieMobEmitent.setParam(QStringLiteral("pAplicatieMob"), QStringLiteral("WWMSXQ"));
    dm.dsAplicatieMobEmitent.setParam(QStringLiteral("pEmitent"), QStringLiteral("ana"));
    dm.dsAplicatieMobEmitent.open();
    EXPECT_EQ(dm.dsAplicatieMobEmitent.value(QStringLiteral("rol")).toString(), QStringLiteral("gestionar"));

    dm.dsSuperLoginLogApl.open();
    // The fixture rows hold no audit entries, so the set opens empty.
    EXPECT_EQ(dm.dsSuperLoginLogApl.recordCount(), 0);
}

TEST(ApplicationKey, TheServerSeesTheConnectionsUnderTheKeyHandedIn)
{
    ScratchDatabase db;
    // The path does not exist, so the settings are the defaults with only conTez pointed at the
    // scratch server.
    Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
    settings.conTez = db.settings();
    TdmCon dm(settings, QStringLiteral("mWmsTEZ"));
    // The value is read back from the server itself, which shows that the key passed to TdmCon
    // reached conTez's connection.
    ResultSet rs(&dm.conTez, QStringLiteral("select current_setting('application_name') as n"));
    rs.open();
    EXPECT_EQ(rs.value(QStringLiteral("n")).toString(), QStringLiteral("mWmsTEZ"));
    // These two connections are not opened; only their settings are checked to carry the same key.
    for (const Connection *c : {&dm.conTezMob, &dm.conTezGen})
        EXPECT_EQ(c->settings().applicationName, QStringLiteral("mWmsTEZ"));
}
