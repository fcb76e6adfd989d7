#include "app/Program.h"
#include "config/Settings.h"
#include "login/u_dmCon.h"
#include "login/u_mLogin.h"
#include "sound/u_mProc.h"
#include "data/table/Error.h"
#include "data/dataset/MemTable.h"
#include "support/EventProbe.h"
#include "support/HttpsServer.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui_u_mLogin.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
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

// Login windows over a scratch company that is also its own registry.
class LoginWindowTest : public ::testing::Test {
protected:
    LoginWindowTest()
    {
        for (const QString &name : TmLogin::soundFiles)
            writeFile(home.filePath(name), "ID3");
        testServices().clear();
        testServices().home = home.path();
    }

    // Types the three texts into the edits of an open window, as a user would
    // in the active window, the user last, and presses Enter there; Login is
    // the default button.
    static void attempt(TmLogin &login, const QString &company, const QString &user, const QString &password)
    {
        login.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
        Ui::TmLogin &form = login.form();
        for (auto [edit, text] : {std::pair{form.Edit1, company}, {form.Edit3, password}, {form.Edit2, user}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            if (text.size() > 100) // typing it key by key would take minutes
                edit->insert(text);
            else
                QTest::keyClicks(edit, text);
        }
        QTest::keyClick(form.Edit2, Qt::Key_Return);
    }

    // The company and user of an earlier attempt, as the window saves them.
    void saveLogin(const QString &company, const QString &user)
    {
        MemTable saved({textField(QStringLiteral("company"), 200), textField(QStringLiteral("userName"), 200)});
        saved.open();
        saved.append();
        saved.setValue(QStringLiteral("company"), company);
        saved.setValue(QStringLiteral("userName"), user);
        saved.post();
        saved.saveToFile(home.filePath(QStringLiteral("tezmob.json")));
    }

    void removeSounds()
    {
        for (const QString &name : TmLogin::soundFiles)
            ASSERT_TRUE(QFile::remove(home.filePath(name)));
    }

    QStringList homeFiles() const { return QDir(home.path()).entryList(QDir::Files | QDir::Hidden); }

    QString lastError() const { return testServices().errors.value(testServices().errors.size() - 1); }
    QByteArray savedLogin() const { return readFile(home.filePath(QStringLiteral("tezmob.json"))); }

    ScratchDatabase db{testFile(QStringLiteral("login/login_company.sql"))};
    QTemporaryDir home;
};

} // namespace

// The window remembers the attempt, hands the edits and the program's key
// to the login, shows a refusal and stays open, and closes with OK.
TEST_F(LoginWindowTest, PressingLoginShowsARefusalThenClosesWithOk)
{
    Program program{loginSettings(db), testServices(), testApplicationKey()};
    TmLogin &login = *program.mLogin;
    Ui::TmLogin &form = login.form();
    login.open();

    QTest::mouseClick(form.Button1, Qt::LeftButton); // all three empty
    EXPECT_EQ(lastError(), QStringLiteral("Companie inexistenta."));
    attempt(login, QStringLiteral("ACME"), QStringLiteral("ion"), QStringLiteral("wrong"));
    EXPECT_EQ(lastError(), QStringLiteral("User, Password eronate."));
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(login.result(), 0);
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("wrong")); // kept for the next try
    EXPECT_TRUE(savedLogin().contains("\"ACME\"") && savedLogin().contains("\"ion\"")) << savedLogin().toStdString();

    QSignalSpy finished(&login, &QDialog::finished);
    attempt(login, QStringLiteral("ACME"), QStringLiteral("ana"), QStringLiteral("s3cret"));
    EXPECT_EQ(testServices().errors.size(), 2) << lastError().toStdString();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), TmLogin::mrOk);
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(form.Edit3->text().isEmpty());
    EXPECT_TRUE(savedLogin().contains("\"ana\"")) << savedLogin().toStdString();
    EXPECT_EQ(program.dmCon->session().glUser, QStringLiteral("ana"));
    EXPECT_EQ(db.exec(QStringLiteral("select string_agg(utiliz || '/' || aplic || '/' || actiune, ';') "
                                     "from super_login_log_apl")),
              QStringLiteral("ana/wWmsXQ/in"));
}

TEST_F(LoginWindowTest, SavedLoginIsRestoredExactlyOnTheNextShowing)
{
    const QString meta = QStringLiteral("x'; drop table m_firma; -- \\ %_ $1 :pNumeFirma \"");
    const QString longText = QString(30000, QLatin1Char('A')); // near the edit's limit of 32767
    TdmCon dm{loginSettings(db), testApplicationKey()};
    TmLogin login(dm, testServices(), QStringLiteral("https://127.0.0.1:1"), QStringLiteral("wWmsXQ"));
    login.open();
    attempt(login, meta, longText, QStringLiteral("x"));
    EXPECT_EQ(lastError(), QStringLiteral("Companie inexistenta."));
    login.reject();

    TmLogin again(dm, testServices(), QStringLiteral("https://127.0.0.1:1"), QStringLiteral("wWmsXQ"));
    again.open();
    EXPECT_EQ(again.form().Edit1->text(), meta);
    EXPECT_EQ(again.form().Edit2->text(), longText);
    EXPECT_TRUE(again.form().Edit3->text().isEmpty());
    EXPECT_EQ(again.focusWidget(), again.form().Edit3);
    EXPECT_EQ(again.pos(), QPoint(0, 0));
    again.reject();

    writeFile(home.filePath(QStringLiteral("tezmob.json")), "{\"fields\": [");
    TmLogin corrupt(dm, testServices(), QStringLiteral("https://127.0.0.1:1"), QStringLiteral("wWmsXQ"));
    corrupt.open();
    EXPECT_TRUE(lastError().contains(QLatin1String("tezmob.json"))) << lastError().toStdString();
    EXPECT_TRUE(corrupt.form().Edit1->text().isEmpty());
    // The saved login is lost, the window is not: an attempt goes through its steps.
    attempt(corrupt, QStringLiteral("NOSUCH"), QStringLiteral("ana"), QStringLiteral("x"));
    EXPECT_EQ(lastError(), QStringLiteral("Companie inexistenta."));
    corrupt.reject();
}

// A first run on a PC with no sound files whose sound server cannot be
// reached: the window still loads the saved login and logs in with it. The
// failure is said once a showing, with the saved login already in the edits
// behind the box; the dead server is asked once, and again on the next showing.
TEST_F(LoginWindowTest, UnreachableSoundServerStopsNeitherTheShowingNorTheLogin)
{
    removeSounds();
    saveLogin(QStringLiteral("ACME"), QStringLiteral("ana"));
    quint16 deadPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        deadPort = probe.serverPort();
    }
    Settings settings = loginSettings(db);
    settings.soundBaseUrl = QStringLiteral("https://127.0.0.1:%1").arg(deadPort);
    Program program{settings, testServices(), testApplicationKey()};
    TmLogin &login = *program.mLogin;
    Ui::TmLogin &form = login.form();
    QStringList editsBehindError;
    testServices().onError = [&](const QString &) {
        editsBehindError << form.Edit1->text() + u'/' + form.Edit2->text();
    };
    const auto noHook = qScopeGuard([] { testServices().onError = nullptr; });
    const QString firstUrl = settings.soundBaseUrl + QStringLiteral("/tezSounds/beepERR.mp3");

    login.open();
    ASSERT_EQ(testServices().errors.size(), 1) << testServices().errors.join(u'|').toStdString();
    EXPECT_TRUE(lastError().startsWith(QStringLiteral("Serverul nu raspunde.\n") + firstUrl + QStringLiteral(": "))) << lastError().toStdString();
    EXPECT_FALSE(lastError().contains(QLatin1String("beepOK"))) << lastError().toStdString();
    EXPECT_EQ(editsBehindError.join(u'|').toStdString(), "ACME/ana");
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("ACME"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("ana"));

    // Only the password is typed: the saved company and user log in.
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    QSignalSpy finished(&login, &QDialog::finished);
    form.Edit3->setFocus();
    QTest::keyClicks(form.Edit3, QStringLiteral("s3cret"));
    QTest::keyClick(form.Edit3, Qt::Key_Return);
    ASSERT_EQ(finished.count(), 1) << lastError().toStdString();
    EXPECT_EQ(finished.at(0).at(0).toInt(), TmLogin::mrOk);
    EXPECT_EQ(testServices().errors.size(), 1) << lastError().toStdString();
    EXPECT_EQ(program.dmCon->session().glUser, QStringLiteral("ana"));
    EXPECT_EQ(homeFiles().join(u',').toStdString(), "tezmob.json"); // no empty sound file

    login.open();
    ASSERT_EQ(testServices().errors.size(), 2) << testServices().errors.join(u'|').toStdString();
    EXPECT_TRUE(lastError().startsWith(QStringLiteral("Serverul nu raspunde.\n") + firstUrl + QStringLiteral(": "))) << lastError().toStdString();
    EXPECT_EQ(editsBehindError.value(1).toStdString(), "ACME/ana");
    EXPECT_EQ(homeFiles().join(u',').toStdString(), "tezmob.json");
    login.reject();
}

// A server that answers is asked for every missing file, though the first
// is refused; all the refusals make one error, after the saved login is in.
TEST_F(LoginWindowTest, RefusedSoundsAreSaidOnceAndTheOthersStillCome)
{
    HttpsServer server;
    server.answer(QStringLiteral("/tezSounds/beepERR.mp3"), {404, "no such file"});
    server.answer(QStringLiteral("/tezSounds/beepOK.mp3"), {200, "OK-bytes"});
    server.answer(QStringLiteral("/tezSounds/beepGata.mp3"), {500, "broken"});
    removeSounds();
    saveLogin(QStringLiteral("ACME"), QStringLiteral("ion"));
    TdmCon dm{loginSettings(db), testApplicationKey()};
    TmLogin login(dm, testServices(), server.baseUrl(), QStringLiteral("wWmsXQ"));
    QString editBehindError;
    testServices().onError = [&](const QString &) { editBehindError = login.form().Edit2->text(); };
    const auto noHook = qScopeGuard([] { testServices().onError = nullptr; });

    login.open();
    ASSERT_EQ(testServices().errors.size(), 1) << testServices().errors.join(u'|').toStdString();
    EXPECT_FALSE(lastError().startsWith(QLatin1String("Serverul nu raspunde."))) << "it answered";
    EXPECT_TRUE(lastError().contains(QLatin1String("beepERR.mp3: HTTP status 404"))) << lastError().toStdString();
    EXPECT_TRUE(lastError().contains(QLatin1String("beepGata.mp3: HTTP status 500"))) << lastError().toStdString();
    EXPECT_EQ(editBehindError.toStdString(), "ion");
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("beepOK.mp3"))), QByteArray("OK-bytes"));
    EXPECT_EQ(homeFiles().join(u',').toStdString(), "beepOK.mp3,tezmob.json");
    login.reject();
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
    TdmCon dm(settings, testApplicationKey());
    TmLogin login(dm, testServices(), server.baseUrl(), QStringLiteral("wWmsXQ"));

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
    TmProc proc(testServices());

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

// A real MP3 is read by the platform's media backend (GStreamer on Linux,
// Media Foundation on Windows): it loads and its length is known. Whether a
// sound card then plays it is the machine's, not the program's.
TEST(SoundPlayer, ARealMp3IsReadByThePlatformsMediaBackend)
{
    QTemporaryDir home;
    testServices().clear();
    testServices().home = home.path();
    ASSERT_TRUE(QFile::copy(QStringLiteral(WMSXQ_TESTS_DIR "/login/beep.mp3"), home.filePath(QStringLiteral("beepOK.mp3"))));
    TmProc proc(testServices());

    proc.tezPlay(QStringLiteral("beepOK.mp3"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return proc.MediaPlayer1.duration() > 0; }, 10000))
        << "status " << proc.MediaPlayer1.mediaStatus() << ", " << proc.MediaPlayer1.errorString().toStdString();
    EXPECT_NEAR(proc.MediaPlayer1.duration(), 232, 60); // 10,240 samples at 44.1 kHz
    EXPECT_TRUE(testServices().errors.isEmpty());
}

// A sound server that takes the connection and never answers: the download
// waits as any job, its progress window's Cancel stops it, no file is left
// and the saved login is loaded all the same; the next showing tries again.
TEST_F(LoginWindowTest, ADownloadThatHangsIsCancelledFromItsProgressWindow)
{
    removeSounds();
    saveLogin(QStringLiteral("ACME"), QStringLiteral("ana"));
    QTcpServer silent; // accepts, and never says a word
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Settings settings = loginSettings(db);
    settings.soundBaseUrl = QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort());
    Program program{settings, testServices(), testApplicationKey()};
    TmLogin &login = *program.mLogin;
    int cancels = 0;
    const auto cancel = once([] { return visibleProgressWindow() != nullptr; }, [&] {
        ++cancels;
        EXPECT_TRUE(visibleProgressWindow()->labelText().contains(QLatin1String("beepERR.mp3")))
            << visibleProgressWindow()->labelText().toStdString();
        QTest::mouseClick(visibleProgressWindow()->findChild<QPushButton *>(), Qt::LeftButton);
    });
    login.open();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(u'|').toStdString();
    EXPECT_EQ(login.form().Edit1->text(), QStringLiteral("ACME"));
    EXPECT_EQ(homeFiles().join(u',').toStdString(), "tezmob.json");
    login.reject();
}
