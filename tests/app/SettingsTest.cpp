// The settings the administrator writes and the program only reads, and the
// state file beside them where the program keeps what the user chose.
#include "config/Settings.h"
#include "data/table/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wms;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void write(const QString &path, const QByteArray &contents)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(contents);
    }
    QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    const QString admin = dir.filePath(QStringLiteral("wWmsXQ.ini"));
    const QString state = dir.filePath(QStringLiteral("wWmsXQ.state.ini"));
};

} // namespace

// A refresh interval that cannot be right stops the start naming it and the
// bound; a huge one would overflow the timer and following would silently stop.
TEST_F(SettingsTest, ARefreshIntervalThatCannotBeRightStopsTheStartNamingIt)
{
    for (const char *seconds : {"0", "-5", "abc", "1.5", "3601", "86400", "2147484", "2147483647", "4294967297", "99999999999"}) {
        // A file of its own each: Qt keeps a file's values while its size and time look unchanged.
        const QString file = dir.filePath(QStringLiteral("refresh-%1.ini").arg(QLatin1String(seconds)));
        write(file, QByteArray("[scans]\nrefreshSeconds=") + seconds + "\n");
        try {
            Settings::load(file);
            ADD_FAILURE() << seconds << " was taken";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("scans/refreshSeconds is \"%1\"").arg(QLatin1String(seconds))))
                << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("from 1 to 3600"))) << e.what();
        }
    }
    for (const int seconds : {1, 3600}) {
        write(admin, QByteArray("[scans]\nrefreshSeconds=") + QByteArray::number(seconds) + "\n");
        EXPECT_EQ(Settings::load(admin).scans.refreshSeconds, seconds);
    }
}

// The user's last choice, kept in the state file, wins over the
// administrator's scans/follow, which is the default; a state file that
// cannot be read or holds a value the program never writes stops nothing.
TEST_F(SettingsTest, TheChoiceToFollowKeptInTheStateFileWinsOverTheAdministratorsDefault)
{
    struct Case {
        const char *what;
        QByteArray admin, state;
        bool follow;
    };
    static const char garbage[] = "\0\xff\xfe\x01[scans\x02\n\xff";
    const Case cases[] = {
        {"nothing anywhere", "", "", true},
        {"the administrator's default", "[scans]\nfollow=false\n", "", false},
        {"a choice kept over the default", "[scans]\nfollow=false\n", "[scans]\nfollow=true\n", true},
        {"a choice kept over the built-in default", "", "[scans]\nfollow=false\n", false},
        {"a value the program never writes", "[scans]\nfollow=false\n", "[scans]\nfollow=maybe\n", false},
        {"a file that cannot be read", "[scans]\nfollow=false\n", QByteArray(garbage, sizeof garbage - 1), false},
    };
    for (const Case &c : cases) {
        // A folder of its own each: Qt keeps a file's values while its size and time look unchanged.
        const QTemporaryDir folder;
        const QString caseAdmin = folder.filePath(QStringLiteral("wWmsXQ.ini"));
        write(caseAdmin, c.admin);
        if (!c.state.isEmpty())
            write(Settings::statePath(caseAdmin), c.state);
        EXPECT_EQ(Settings::load(caseAdmin).scans.follow, c.follow) << c.what;
    }

    // A state file that is no file at all: the administrator's default, and a choice that cannot be kept is an error.
    QFile::remove(state);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("wWmsXQ.state.ini")));
    write(admin, "[scans]\nfollow=false\n");
    EXPECT_FALSE(Settings::load(admin).scans.follow);
    EXPECT_THROW(Settings::remember(admin, QStringLiteral("scans/follow"), true), Error);
}

// The choice goes to the state file, even one with lines it cannot read, and
// never into the administrator's file.
TEST_F(SettingsTest, AChoiceIsKeptInTheStateFileAndNeverInTheAdministratorsFile)
{
    const QByteArray written = "; by hand\n[scans]\nfollow=true\n";
    write(admin, written);
    write(state, "[scans]\nfollow=maybe\na line without its equals sign\n");
    for (const bool follow : {false, true, false}) {
        Settings::remember(admin, QStringLiteral("scans/follow"), follow);
        EXPECT_EQ(Settings::load(admin).scans.follow, follow);
    }
    EXPECT_EQ(contentsOf(admin), written);
}
