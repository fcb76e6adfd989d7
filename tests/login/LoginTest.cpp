#include "login/u_dmCon.h"
#include "login/u_mLogin.h"
#include "login/u_mProc.h"
#include "data/Error.h"
#include "support/HttpsServer.h"
#include "support/TestDb.h"
#include "support/TestServices.h"
#include "ui/Settings.h"
#include "ui_u_mLogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A login window over a scratch company that is also its own registry.
class LoginTest : public ::testing::Test {
protected:
    LoginTest()
    {
        db.exec(QStringLiteral("insert into m_firma values ('ACME', '127.0.0.1', %1, '%2', true)")
                    .arg(db.settings().port)
                    .arg(db.name()));
        for (const QString &name : TmLogin::soundFiles)
            writeFile(home.filePath(name), "ID3");
        testServices().clear();
        testServices().home = home.path();
        QCoreApplication::setApplicationName(QStringLiteral("wWmsXQ"));
    }
    ~LoginTest() override { QCoreApplication::setApplicationName(QStringLiteral("login_tests")); }

    static Settings settingsFor(const ScratchDatabase &db)
    {
        Settings s = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
        s.conTezMob = db.settings();
        s.conTezMob.sslMode = QStringLiteral("disable"); // as the menu leaves it
        s.conTez = db.settings();
        s.conTez.host = QStringLiteral("192.0.2.1"); // the built-in address, repointed by the login
        s.conTez.database = QStringLiteral("tez1");
        return s;
    }

    void attempt(const QString &company, const QString &user, const QString &password)
    {
        if (!login.isVisible())
            login.open();
        for (auto [edit, text] : {std::pair{form.Edit1, company}, {form.Edit2, user}, {form.Edit3, password}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            if (text.size() > 100) // typing it key by key would take minutes
                edit->insert(text);
            else
                QTest::keyClicks(edit, text);
        }
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

    QString lastError() const { return testServices().errors.value(testServices().errors.size() - 1); }

    ScratchDatabase db{testFile(QStringLiteral("login/login_company.sql"))};
    QTemporaryDir home;
    TdmCon dm{settingsFor(db)};
    TmLogin login{dm, testServices(), QStringLiteral("https://127.0.0.1:1")};
    Ui::TmLogin &form = login.form();
};

} // namespace

TEST_F(LoginTest, EveryRefusalHasItsMessageAndLeavesTheWindowOpen)
{
    struct Case {
        const char *company, *user, *password, *key, *message;
    };
    const Case cases[] = {
        {"NOPE", "ana", "s3cret", "wWmsXQ", "Companie inexistenta."},
        {"acme", "ana", "s3cret", "wWmsXQ", "Companie inexistenta."}, // the company's case matters
        {"ACME", "ana", "wrong", "wWmsXQ", "User, Password eronate."},
        {"ACME", "Ana", "s3cret", "wWmsXQ", "User, Password eronate."},
        {"ACME", "old", "oldpass", "wWmsXQ", "User, Password eronate."}, // discontinued
        {"ACME", "ana", "s3cret", "Inactiva", "Aplicatia Inactiva nu este disponibila."},
        {"ACME", "ana", "s3cret", "Necunoscuta", "Aplicatia Necunoscuta nu este disponibila."},
        {"ACME", "ana", "s3cret", "wsmskasbel", "Aplicatia wsmskasbel, emitent ana, nu are rol definit."},
    };
    for (const Case &c : cases) {
        QCoreApplication::setApplicationName(QString::fromUtf8(c.key));
        attempt(QString::fromUtf8(c.company), QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(lastError().toStdString(), c.message) << c.company << " " << c.user << " " << c.key;
        EXPECT_TRUE(login.isVisible());
        EXPECT_EQ(form.Edit3->text().toStdString(), c.password); // kept for the next try
        EXPECT_FALSE(login.dsTezMobil.isOpen());
        EXPECT_FALSE(dm.dsEmitent.isOpen());
        EXPECT_FALSE(dm.dsEu.isOpen());
    }
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from super_login_log_apl")), QStringLiteral("0"));
}

TEST_F(LoginTest, FailedAttemptLeavesWhatItReached)
{
    attempt(QStringLiteral("NOPE"), QStringLiteral("ana"), QStringLiteral("x"));
    EXPECT_EQ(dm.glNumeFirma, QStringLiteral("NOPE"));
    EXPECT_EQ(dm.conTez.settings().host, QStringLiteral("192.0.2.1")); // not reached
    const QByteArray saved = readFile(home.filePath(QStringLiteral("tezmob.json")));
    EXPECT_TRUE(saved.contains("\"NOPE\"") && saved.contains("\"ana\"")) << saved.toStdString();
    for (const Connection *c : {&dm.conTezMob, &dm.conTezGen, &dm.conTez})
        EXPECT_EQ(c->settings().sslMode, QStringLiteral("require"));

    attempt(QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("wrong"));
    EXPECT_EQ(dm.conTez.settings().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dm.conTez.settings().database, db.name());
    EXPECT_TRUE(dm.glEuPL.isEmpty());
    EXPECT_EQ(dm.glUser, QStringLiteral("B2B"));

    QCoreApplication::setApplicationName(QStringLiteral("Inactiva"));
    attempt(QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("s3cret"));
    EXPECT_EQ(dm.glEuPL, QStringLiteral("PL Cluj")); // the user's values came before the application check
    EXPECT_TRUE(dm.glProfi_company.isEmpty());
    EXPECT_EQ(login.result(), 0);
}

TEST_F(LoginTest, SecondPressAfterAFailureLogsInAndWritesOneAuditRow)
{
    attempt(QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("wrong"));
    ASSERT_EQ(testServices().errors.size(), 1);
    QSignalSpy finished(&login, &QDialog::finished);
    attempt(QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("s3cret"));
    EXPECT_EQ(testServices().errors.size(), 1);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), TmLogin::mrOk);
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(form.Edit3->text().isEmpty());

    EXPECT_EQ(dm.glNumeFirma, QStringLiteral("ACME"));
    EXPECT_EQ(dm.glProfi_company, QStringLiteral("ACME"));
    EXPECT_EQ(dm.glUser, QStringLiteral("ana"));
    EXPECT_EQ(dm.glProfi_userName, QStringLiteral("ana"));
    EXPECT_EQ(dm.glUserPass, QStringLiteral("s3cret"));
    EXPECT_EQ(dm.glEuPL, QStringLiteral("PL Cluj"));
    EXPECT_EQ(dm.glEuPOS, QStringLiteral("C01"));
    EXPECT_EQ(dm.glEuMagSursaDefault, QStringLiteral("M1"));
    EXPECT_TRUE(dm.glEuDaNuModifDataListare);
    EXPECT_TRUE(dm.glDaNuEmisCalculator);
    EXPECT_TRUE(dm.glUserRol.isEmpty()); // this program needs no role
    EXPECT_EQ(dm.glJasIP, QStringLiteral("10.0.0.5:8080")); // the first own-company row
    EXPECT_EQ(dm.glJasProtocol, QStringLiteral("http"));
    EXPECT_EQ(db.exec(QStringLiteral("select string_agg(utiliz || '/' || aplic || '/' || actiune, ';') "
                                     "from super_login_log_apl")),
              QStringLiteral("ana/wWmsXQ/in"));
}

TEST_F(LoginTest, SiblingApplicationWithARoleLogsIn)
{
    QCoreApplication::setApplicationName(QStringLiteral("MWMSTEZ"));
    attempt(QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("s3cret"));
    EXPECT_TRUE(testServices().errors.isEmpty()) << lastError().toStdString();
    EXPECT_EQ(dm.glUserRol, QStringLiteral("sef"));
}

TEST_F(LoginTest, SavedLoginIsRestoredOnTheNextShowing)
{
    attempt(QStringLiteral("NOPE"), QStringLiteral("ion"), QStringLiteral("x"));
    login.reject();
    TmLogin again(dm, testServices(), QStringLiteral("https://127.0.0.1:1"));
    again.open();
    EXPECT_EQ(again.form().Edit1->text(), QStringLiteral("NOPE"));
    EXPECT_EQ(again.form().Edit2->text(), QStringLiteral("ion"));
    EXPECT_TRUE(again.form().Edit3->text().isEmpty());
    EXPECT_EQ(again.focusWidget(), again.form().Edit3);
    EXPECT_EQ(again.pos(), QPoint(0, 0));
    again.reject();

    writeFile(home.filePath(QStringLiteral("tezmob.json")), "{\"fields\": [");
    TmLogin corrupt(dm, testServices(), QStringLiteral("https://127.0.0.1:1"));
    corrupt.open();
    EXPECT_TRUE(lastError().contains(QLatin1String("tezmob.json"))) << lastError().toStdString();
    EXPECT_TRUE(corrupt.form().Edit1->text().isEmpty());
    corrupt.reject();
}

TEST_F(LoginTest, SqlMetaCharactersAndLongTextsAreOnlyText)
{
    const QString meta = QStringLiteral("x'; drop table m_firma; -- \\ %_ $1 :pNumeFirma \"");
    const QString longText = QString(30000, QLatin1Char('A')); // near the edit's limit of 32767
    for (const QString &company : {meta, longText}) {
        attempt(company, meta, meta);
        EXPECT_EQ(lastError(), QStringLiteral("Companie inexistenta."));
    }
    attempt(QStringLiteral("ACME"), meta, longText);
    EXPECT_EQ(lastError(), QStringLiteral("User, Password eronate."));
    attempt(QStringLiteral("ACME"), longText, meta);
    EXPECT_EQ(lastError(), QStringLiteral("User, Password eronate."));
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from m_firma")), QStringLiteral("1"));
    EXPECT_EQ(db.exec(QStringLiteral("select count(*) from emitent")), QStringLiteral("2"));

    // The saved login brings the texts back exactly.
    login.reject();
    TmLogin again(dm, testServices(), QStringLiteral("https://127.0.0.1:1"));
    again.open();
    EXPECT_EQ(again.form().Edit1->text(), QStringLiteral("ACME"));
    EXPECT_EQ(again.form().Edit2->text(), longText);
    again.reject();
}

TEST(JasProtocol, EightyEightyAnywhereMeansHttp)
{
    const std::pair<const char *, const char *> cases[] = {
        {"10.0.0.5:8080", "http"}, {"srv:18080", "http"}, {"8080", "http"},
        {"10.0.0.5:443", "https"}, {"", "https"},        {"10.0.0.5:808", "https"}};
    for (const auto &[ip, protocol] : cases)
        EXPECT_EQ(jasProtocolFor(QString::fromUtf8(ip)).toStdString(), protocol) << ip;
}

TEST(SoundFetch, MissingFilesComeOverHttpsOnlyWhenTheAnswerIsWhole)
{
    HttpsServer server;
    server.answer(QStringLiteral("/tezSounds/beepERR.mp3"), {200, "ERR-bytes"});
    server.answer(QStringLiteral("/tezSounds/beepOK.mp3"), {200, "OK-bytes"});
    server.answer(QStringLiteral("/tezSounds/beepGata.mp3"), {404, "no such file"});
    QTemporaryDir home;
    testServices().clear();
    testServices().home = home.path();
    QTemporaryDir unused;
    Settings settings = Settings::load(unused.filePath(QStringLiteral("none.ini")));
    TdmCon dm(settings);
    TmLogin login(dm, testServices(), server.baseUrl());

    login.open(); // ERR and OK fetched, Gata refused
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("beepERR.mp3"))), QByteArray("ERR-bytes"));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("beepOK.mp3"))), QByteArray("OK-bytes"));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("beepGata.mp3"))));
    EXPECT_TRUE(testServices().errors.value(0).contains(QLatin1String("beepGata.mp3: HTTP status 404")))
        << testServices().errors.value(0).toStdString();
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
    login.reject();

    server.answer(QStringLiteral("/tezSounds/beepGata.mp3"), {200, QByteArray(100000, 'g'), true});
    login.open(); // only the missing one is asked for again, and it breaks off
    EXPECT_EQ(server.requestedPaths().count(QStringLiteral("/tezSounds/beepERR.mp3")), 1);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("beepGata.mp3"))));
    EXPECT_EQ(testServices().errors.size(), 2);
    login.reject();

    server.answer(QStringLiteral("/tezSounds/beepGata.mp3"), {200, "GATA"});
    login.open();
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("beepGata.mp3"))), QByteArray("GATA"));
    EXPECT_EQ(testServices().errors.size(), 2);
    login.reject();
}

TEST(SoundPlayer, PlaysFromTheStartEveryTimeAndIgnoresUnknownKinds)
{
    QTemporaryDir home;
    testServices().clear();
    testServices().home = home.path();
    writeFile(home.filePath(QStringLiteral("beepOK.mp3")), QByteArray(1000, '\0'));
    writeFile(home.filePath(QStringLiteral("notes.txt")), "not a sound");
    QTemporaryDir unused;
    TdmCon dm(Settings::load(unused.filePath(QStringLiteral("none.ini"))));
    TmProc proc(dm, testServices());

    const QUrl ok = QUrl::fromLocalFile(home.filePath(QStringLiteral("beepOK.mp3")));
    QSignalSpy sources(&proc.MediaPlayer1, &QMediaPlayer::sourceChanged);
    proc.tezPlay(QStringLiteral("beepOK.mp3"));
    proc.tezPlay(QStringLiteral("beepOK.mp3"));
    EXPECT_EQ(proc.MediaPlayer1.source(), ok);
    EXPECT_EQ(proc.MediaPlayer1.position(), 0);
    // The second call loaded the file anew: set, cleared, set.
    EXPECT_EQ(sources.count(), 3);

    proc.tezPlay(QStringLiteral("notes.txt"));
    QTest::qWait(300);
    EXPECT_NE(proc.MediaPlayer1.playbackState(), QMediaPlayer::PlayingState);
    EXPECT_TRUE(testServices().errors.isEmpty());

    EXPECT_THROW(proc.tezPlay(QStringLiteral("missing.mp3")), Error);
}
