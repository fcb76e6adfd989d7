// Where the program keeps its files on Windows: the roaming folder for the
// settings, the saved login and the sounds; libpq's own defaults there for
// the password and the trusted roots.
#include "config/Settings.h"
#include "data/pg/Connection.h"
#include "data/table/Error.h"
#include "support/TestDb.h"
#include "ui/Services.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace wms;

namespace {

QString roamingFolder() { return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")); }

} // namespace

TEST(WindowsFolders, SettingsSavedLoginAndSoundsLiveInTheRoamingFolderExportsInDocuments)
{
    ASSERT_FALSE(roamingFolder().isEmpty());
    const QByteArray given = qgetenv("WMSXQ_SETTINGS");
    qunsetenv("WMSXQ_SETTINGS");
    EXPECT_EQ(Settings::path(), roamingFolder() + QStringLiteral("/wWmsXQ/wWmsXQ.ini"));
    EXPECT_EQ(Settings::statePath(Settings::path()), roamingFolder() + QStringLiteral("/wWmsXQ/wWmsXQ.state.ini"));
    if (!given.isNull())
        qputenv("WMSXQ_SETTINGS", given);

    const Services services;
    EXPECT_EQ(services.homeFolder(), roamingFolder());
    EXPECT_EQ(services.documentsFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_TRUE(services.documentsFolder().endsWith(QLatin1String("/Documents"))) << services.documentsFolder().toStdString();
}

// Settings that name no passfile and no roots leave them to libpq, which on
// Windows reads %APPDATA%\postgresql\pgpass.conf and root.crt.
TEST(WindowsFolders, LibpqFindsThePasswordAndTheRootsInTheRoamingFolder)
{
    QDir folder(roamingFolder() + QStringLiteral("/postgresql"));
    if (folder.exists())
        GTEST_SKIP() << "the user's own libpq files are in " << folder.path().toStdString();
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    struct RemoveAtEnd {
        QDir folder;
        ~RemoveAtEnd() { folder.removeRecursively(); }
    } removeAtEnd{folder};
    ConnectionSettings settings = testServer(QStringLiteral("postgres"));
    ASSERT_TRUE(QFile::copy(settings.passfile, folder.filePath(QStringLiteral("pgpass.conf"))));
    ASSERT_TRUE(QFile::copy(testRootCert(), folder.filePath(QStringLiteral("root.crt"))));
    settings.passfile.clear();
    settings.sslRootCert.clear();
    settings.sslMode = QStringLiteral("verify-full");

    const Connection connection(settings);
    const PgResultHandle result = connection.exec(QStringLiteral("select 1"));
    EXPECT_EQ(PQntuples(result.get()), 1);

    // Without the roots, verify-full cannot be met: the file really is read.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("root.crt"))));
    EXPECT_THROW(Connection(settings).exec(QStringLiteral("select 1")), Error);
}
