/*
 * Tests the login against a scratch company database that also serves as its own registry: each
 * refusal and its message, the session values a failed or successful attempt leaves in the data
 * module, SQL metacharacters and long texts taken as plain text, one link per database, and the
 * report server's protocol derived from its address. The fixture builds the database, then a data
 * module on it, then a Login keyed "wWmsXQ". attempt turns a thrown Error into its message, so
 * every case compares one string. The audit table super_login_log_apl is read back to see whether
 * a login was recorded.
 */
#include "login/Login.h"
#include "login/u_dmCon.h"
#include "config/Settings.h"
#include "data/table/Error.h"
#include "support/SlowLink.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// The login's steps over a scratch company that is also its own registry.
// Each Login is given its key; the test program's own name is no application
// of the company, so a login that read the name instead would be refused.
class LoginTest : public ::testing::Test {
protected:
    // What an attempt ends with: the refusal's message, or nothing when it went through.
    static QString attempt(Login &login, const QString &company, const QString &user, const QString &password)
    {
        // An empty result means logIn returned normally; only Error is caught, so any other
        // exception still fails the test.
        try {
            login.logIn(company, user, password);
            return {};
        } catch (const Error &e) {
            return e.message();
        }
    }

    // After a refusal and after a success alike, the login's own result set and the three it fills
    // in the data module must be left closed.
    void expectLoginResultSetsClosed(const Login &login) const
    {
        EXPECT_FALSE(login.dsTezMobil.isOpen());
        EXPECT_FALSE(dm.dsEmitent.isOpen());
        EXPECT_FALSE(dm.dsAplicatieMob.isOpen());
        EXPECT_FALSE(dm.dsEu.isOpen());
    }

    QString auditRows()
    {
        // Each audit row reads as user/application/action, rows joined by semicolons, so one
        // successful login gives a single triple such as ana/wWmsXQ/in.
        return db.exec(QStringLiteral("select string_agg(utiliz || '/' || aplic || '/' || actiune, ';') "
                                      "from super_login_log_apl"));
    }

    // Members initialize in declaration order: the data module is built from this database's
    // settings, and the Login takes the data module, so this order must hold.
    ScratchDatabase db{testFile(QStringLiteral("login/login_company.sql"))};
    TdmCon dm{loginSettings(db), testApplicationKey()};
    Login login{dm, QStringLiteral("wWmsXQ")};
};

} // namespace

TEST_F(LoginTest, EveryRefusalHasItsMessageAndClosesTheLoginResultSets)
{
    struct Case {
        // key is the application key the Login is built with; message is the exact refusal text
        // expected.
        const char *company, *user, *password, *key, *message;
    };
    const Case cases[] = {
        {"NOPE", "ana", "s3cret", "wWmsXQ", "Companie inexistenta"},
        {"acme", "ana", "s3cret", "wWmsXQ", "Companie inexistenta"}, // the company's case matters
        {"ACME", "ana", "wrong", "wWmsXQ", "User, Password eronate"},
        {"ACME", "Ana", "s3cret", "wWmsXQ", "User, Password eronate"},
        {"ACME", "old", "oldpass", "wWmsXQ", "User, Password eronate"}, // discontinued
        {"ACME", "ana", "s3cret", "Inactiva", "Aplicatia Inactiva nu este disponibila"},
        {"ACME", "ana", "s3cret", "Necunoscuta", "Aplicatia Necunoscuta nu este disponibila"},
        {"ACME", "ana", "s3cret", "wsmskasbel", "Aplicatia wsmskasbel, emitent ana, nu are rol definit."},
    };
    for (const Case &c : cases) {
        // A fresh Login for each case, since the key is fixed at construction, all sharing the
        // fixture's data module.
        Login keyed(dm, QString::fromUtf8(c.key));
        EXPECT_EQ(attempt(keyed, QString::fromUtf8(c.company), QString::fromUtf8(c.user),
                          QString::fromUtf8(c.password)).toStdString(),
                  c.message)
            << c.company << " " << c.user << " " << c.key;
        expectLoginResultSetsClosed(keyed);
    }
    // No refusal, at whichever step, writes an audit row.
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from super_login_log_apl")), QStringLiteral("0"));
}

TEST_F(LoginTest, FailedAttemptLeavesWhatItReached)
{
    EXPECT_FALSE(attempt(login, QStringLiteral("NOPE"), QStringLiteral("ana"), QStringLiteral("x")).isEmpty());
    // An unknown company still leaves its name in the session, while the company connection keeps
    // the host it started with.
    EXPECT_EQ(dm.session().glNumeFirma, QStringLiteral("NOPE"));
    EXPECT_EQ(dm.conTez.settings().host, QStringLiteral("192.0.2.1")); // not reached
    for (const Connection *c : {&dm.conTezMob, &dm.conTezGen, &dm.conTez})
        EXPECT_EQ(c->settings().sslMode, QStringLiteral("require"));

    EXPECT_FALSE(attempt(login, QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("wrong")).isEmpty());
    // With the company found, the company connection now points at the scratch database, but the
    // wrong password leaves the user's values unset and the user still B2B.
    EXPECT_EQ(dm.conTez.settings().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dm.conTez.settings().database, db.name());
    EXPECT_TRUE(dm.session().glEuPL.isEmpty());
    EXPECT_EQ(dm.session().glUser, QStringLiteral("B2B"));

    Login inactive(dm, QStringLiteral("Inactiva"));
    EXPECT_FALSE(attempt(inactive, QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("s3cret")).isEmpty());
    // This attempt fails later, at the application check, so the location is filled while the
    // company name is not.
    EXPECT_EQ(dm.session().glEuPL, QStringLiteral("PL Cluj")); // the user's values came before the application check
    EXPECT_TRUE(dm.session().glProfi_company.isEmpty());
}

TEST_F(LoginTest, SecondAttemptAfterAFailureFillsTheLoginStateAndWritesOneAuditRow)
{
    EXPECT_FALSE(attempt(login, QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("wrong")).isEmpty());
    // The same Login, refused once, succeeds on the next attempt, and only this success writes an
    // audit row.
    EXPECT_EQ(attempt(login, QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("s3cret")), QString());
    expectLoginResultSetsClosed(login);

    EXPECT_EQ(dm.session().glNumeFirma, QStringLiteral("ACME"));
    EXPECT_EQ(dm.session().glProfi_company, QStringLiteral("ACME"));
    EXPECT_EQ(dm.session().glUser, QStringLiteral("ana"));
    EXPECT_EQ(dm.session().glProfi_userName, QStringLiteral("ana"));
    EXPECT_EQ(dm.session().glUserPass, QStringLiteral("s3cret"));
    EXPECT_EQ(dm.session().glEuPL, QStringLiteral("PL Cluj"));
    EXPECT_EQ(dm.session().glEuPOS, QStringLiteral("C01"));
    EXPECT_EQ(dm.session().glEuMagSursaDefault, QStringLiteral("M1"));
    EXPECT_TRUE(dm.session().glEuDaNuModifDataListare);
    EXPECT_TRUE(dm.session().glDaNuEmisCalculator);
    EXPECT_TRUE(dm.session().glUserRol.isEmpty()); // this program needs no role
    EXPECT_EQ(dm.session().glJasIP, QStringLiteral("10.0.0.5:8080")); // the first own-company row
    EXPECT_EQ(dm.session().glJasProtocol, QStringLiteral("http"));
    EXPECT_EQ(auditRows(), QStringLiteral("ana/wWmsXQ/in"));
}

TEST_F(LoginTest, SiblingApplicationWithARoleLogsIn)
{
    Login sibling(dm, QStringLiteral("MWMSTEZ"));
    EXPECT_EQ(attempt(sibling, QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("s3cret")), QString());
    EXPECT_EQ(dm.session().glUserRol, QStringLiteral("sef"));
    EXPECT_EQ(auditRows(), QStringLiteral("ana/MWMSTEZ/in")); // the key as given
}

TEST_F(LoginTest, SqlMetaCharactersAndLongTextsAreOnlyText)
{
    const QString meta = QStringLiteral("x'; drop table m_firma; -- \\ %_ $1 :pNumeFirma \"");
    const QString longText = QString(30000, QLatin1Char('A')); // near a line edit's limit of 32767
    for (const QString &company : {meta, longText})
        EXPECT_EQ(attempt(login, company, meta, meta), QStringLiteral("Companie inexistenta"));
    EXPECT_EQ(attempt(login, QStringLiteral("ACME"), meta, longText), QStringLiteral("User, Password eronate"));
    EXPECT_EQ(attempt(login, QStringLiteral("ACME"), longText, meta), QStringLiteral("User, Password eronate"));
    // The tables the injected text names still hold their rows, so none of it ran as SQL.
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from m_firma")), QStringLiteral("1"));
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from emitent")), QStringLiteral("2"));
}

// A login's statements on one database share one link: a registry of its
// own and the company, both reached through a forwarder that counts the
// connections, take one each, whatever the idle time (0: none is kept after).
TEST(LoginLinks, TheStatementsOnOneDatabaseShareOneLink)
{
    ScratchDatabase company(testFile(QStringLiteral("login/login_company.sql")));
    SlowLink link(company.settings().port, company.settings().passfile);
    ScratchDatabase registry(ScratchDatabase::Schema{QStringLiteral(
        "create table m_firma (nume_firma varchar(200) primary key, ip text, port integer, db_name text, activ boolean)")});
    // The registry sends ACME through the counting forwarder, so the company connection is counted
    // along with the registry's.
    registry.exec(QStringLiteral("insert into m_firma values ('ACME', '127.0.0.1', %1, '%2', true)").arg(link.port()).arg(company.name()));
    for (const int idleSeconds : {30, 0}) {
        Settings settings = loginSettings(company);
        settings.conTezMob = link.through(registry.settings());
        settings.conTez.passfile = link.passfile();
        settings.idleSeconds = idleSeconds;
        TdmCon dm(settings, testApplicationKey());
        Login login(dm, QStringLiteral("wWmsXQ"));
        // The forwarder is shared by both loop passes, so only the connections opened by this
        // pass's login are compared.
        const SlowLink::Counts before = link.counts();
        login.logIn(QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("s3cret"));
        EXPECT_EQ(dm.session().glJasIP, QStringLiteral("10.0.0.5:8080"));
        // Two new connections: one to the registry and one to the company, however many statements
        // each ran.
        EXPECT_EQ(link.counts().connections - before.connections, 2) << "idle time " << idleSeconds;
        // With 30 s of idle time both links stay pooled; with 0 neither is kept after the login.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dm.pool().idleCount() == (idleSeconds > 0 ? 2 : 0); }, 2000))
            << "idle time " << idleSeconds;
    }
}

TEST(JasProtocol, EightyEightyAnywhereMeansHttp)
{
    const std::pair<const char *, const char *> cases[] = {
        {"10.0.0.5:8080", "http"}, {"srv:18080", "http"}, {"8080", "http"},
        {"10.0.0.5:443", "https"}, {"", "https"},        {"10.0.0.5:808", "https"}};
    for (const auto &[ip, protocol] : cases)
        EXPECT_EQ(jasProtocolFor(QString::fromUtf8(ip)).toStdString(), protocol) << ip;
}
