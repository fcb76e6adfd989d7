/*
 * Checks how the program's PostgreSQL connections use TLS and TCP keepalive against the test
 * server. The first test tries sslmode, root-certificate and host combinations and expects either
 * a session running over TLS or an Error whose message holds the expected refusal; a one-day root
 * made with the openssl command serves as a signer the server does not know. The second writes an
 * INI file, builds TdmCon from Settings::load, and compares the options libpq reports for each of
 * the three connections, then checks the defaults and the modes load refuses. The third reads the
 * keepalive timings straight off a connected socket.
 */
#include "config/Settings.h"
#include "data/table/Error.h"
#include "data/pg/Connection.h"
#include "login/u_dmCon.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"

#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

using namespace wms;

namespace {

// A root of its own, which signed nothing the server holds.
QString strangerRoot(const QTemporaryDir &dir)
{
    // The key lands beside the certificate in the same temporary directory, so both go when the
    // directory does; only the certificate path is returned.
    const QString cert = dir.filePath(QStringLiteral("stranger.crt"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-nodes", "-newkey", "rsa:2048", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath(QStringLiteral("stranger.key")), "-out", cert});
    // A run longer than 30 seconds or a non-zero exit throws, which fails the test before any case
    // runs.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw Error(QStringLiteral("openssl could not make a test certificate"));
    return cert;
}

// The options libpq connected with, by keyword.
QMap<QString, QString> optionsOf(pg_conn *conn)
{
    // PQconninfo hands back an array that must be released with PQconninfoFree; the unique_ptr
    // does this on every path out, including when a QString conversion throws.
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfo(conn), PQconninfoFree);
    QMap<QString, QString> byKey;
    // The array ends at an entry whose keyword is null, and the null check on o also covers
    // PQconninfo returning no array; options without a value are left out, so a missing key reads
    // as an empty string through QMap::value.
    for (const PQconninfoOption *o = options.get(); o && o->keyword; ++o)
        if (o->val)
            byKey.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    return byKey;
}

} // namespace

TEST(TlsTest, TheServerMustProveItselfAgainstTheConfiguredRoot)
{
    QTemporaryDir dir;
    const QString stranger = strangerRoot(dir);
    const QString failed = QStringLiteral("SSL error: certificate verify failed");
    struct Case {
        const char *mode;
        QString rootCert;
        QString host;
        // The refusal is matched as a substring of the Error's message, not as the whole message.
        QString refusal; // empty: connects
    };
    const Case cases[] = {
        {"verify-full", testRootCert(), "127.0.0.1", {}},
        {"verify-ca", testRootCert(), "127.0.0.1", {}},
        {"verify-full", stranger, "127.0.0.1", failed},
        {"verify-ca", stranger, "127.0.0.1", failed},
        {"require", stranger, "127.0.0.1", failed}, // libpq checks the chain once a root file is there
        {"verify-full", testRootCert(), "localhost", "does not match host name \"localhost\""},
        {"verify-full", dir.filePath(QStringLiteral("missing.crt")), "127.0.0.1",
         "root certificate file \"" + dir.filePath(QStringLiteral("missing.crt")) + "\" does not exist"},
    };
    for (const Case &c : cases) {
        ConnectionSettings s = testServer(QStringLiteral("tez_mob"));
        s.host = c.host;
        s.requiredSslMode = QString::fromUtf8(c.mode);
        s.sslRootCert = c.rootCert;
        Connection connection(s);
        connection.requireSsl();
        const QString what = QStringLiteral("%1 with %2 on %3").arg(s.requiredSslMode, c.rootCert, c.host);
        // Each case must land in the branch that agrees with its refusal: a connection when it is
        // empty, an Error containing it otherwise.
        try {
            const PgConnHandle conn = connection.connect();
            EXPECT_TRUE(c.refusal.isEmpty()) << what.toStdString() << " connected";
            // Connecting alone is not enough; PQsslInUse confirms that the session itself runs
            // over TLS.
            EXPECT_TRUE(PQsslInUse(conn.get())) << what.toStdString();
        } catch (const Error &e) {
            EXPECT_FALSE(c.refusal.isEmpty()) << what.toStdString() << ": " << e.what();
            EXPECT_TRUE(e.message().contains(c.refusal)) << what.toStdString() << ": " << e.what();
        }
    }
}

TEST(TlsTest, SettingsChooseTheModeALoginRequiresOnAllThreeConnections)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("wWmsXQ.ini"));
    const ConnectionSettings server = testServer(QStringLiteral("postgres"));
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("database/sslmode"), QStringLiteral("verify-full"));
        s.setValue(QStringLiteral("database/sslrootcert"), testRootCert());
        s.setValue(QStringLiteral("database/passfile"), server.passfile);
        // All three groups get the host and port, but only conTez gets a database name, so the
        // other two run on their defaults.
        for (const char *group : {"conTez", "conTezMob", "conTezGen"}) {
            s.setValue(QLatin1String(group) + QStringLiteral("/host"), server.host);
            s.setValue(QLatin1String(group) + QStringLiteral("/port"), server.port);
        }
        s.setValue(QStringLiteral("conTez/database"), QStringLiteral("postgres"));
    }
    TdmCon dm(Settings::load(ini), testApplicationKey());
    // The sslmode and sslrootcert are written once under database, and every connection must
    // report them back from libpq.
    for (Connection *c : {&dm.conTez, &dm.conTezMob, &dm.conTezGen}) {
        c->requireSsl();
        const PgConnHandle conn = c->connect();
        const auto options = optionsOf(conn.get());
        EXPECT_EQ(options.value(QStringLiteral("sslmode")), QStringLiteral("verify-full")) << c->settings().database.toStdString();
        EXPECT_EQ(options.value(QStringLiteral("sslrootcert")), testRootCert());
        EXPECT_TRUE(PQsslInUse(conn.get()));
    }

    // Without the keys: require and libpq's own root file.
    const Settings defaults = Settings::load(dir.filePath(QStringLiteral("none.ini")));
    // A file that does not exist yields require with an empty root path for each connection.
    for (const ConnectionSettings *c : {&defaults.conTez, &defaults.conTezMob, &defaults.conTezGen}) {
        EXPECT_EQ(c->requiredSslMode, QStringLiteral("require"));
        EXPECT_TRUE(c->sslRootCert.isEmpty());
    }

    // A mode that could send the password in the clear, or a misspelt one, stops the start.
    for (const char *mode : {"disable", "allow", "prefer", "verify_full"}) {
        // The temporary QSettings is destroyed at the end of the statement, so the changed key is
        // on disk before load reads it.
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("database/sslmode"), QString::fromUtf8(mode));
        try {
            Settings::load(ini);
            ADD_FAILURE() << mode << " was taken";
        } catch (const Error &e) {
            // The refusal must quote both the key and the rejected value.
            EXPECT_TRUE(e.message().contains(QStringLiteral("database/sslmode is \"%1\"").arg(QLatin1String(mode))))
                << e.what();
        }
    }
}

TEST(KeepaliveTest, EveryConnectionProbesAQuietLinkAndGivesUpOnADeadOne)
{
    const PgConnHandle conn = Connection(testServer(QStringLiteral("tez_mob"))).connect();
    // Everything below is read from this socket through getsockopt, not from libpq's options.
    const int fd = PQsocket(conn.get());
    // What the socket itself carries, not only what libpq was told.
    auto option = [fd](int level, int name) {
        int value = 0; // Wine writes one byte of the keepalive's flag
#ifdef _WIN32
        int size = sizeof value;
        // Winsock takes the length as an int and the buffer as char*; a failing call yields -1,
        // which matches none of the expected values.
        return getsockopt(SOCKET(fd), level, name, reinterpret_cast<char *>(&value), &size) == 0 ? value : -1;
#else
        socklen_t size = sizeof value;
        return getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
#endif
    };
#ifdef _WIN32
    // Windows' numbers (ws2ipdef.h); the longest wait for an acknowledgement
    // is in seconds there.
    const int keepIdle = 3, keepInterval = 17, keepCount = 16, unacknowledged = 5, unacknowledgedLimit = 25;
#else
    // On Linux, TCP_USER_TIMEOUT is in milliseconds, hence 25000 against Windows' 25 seconds.
    const int keepIdle = TCP_KEEPIDLE, keepInterval = TCP_KEEPINTVL, keepCount = TCP_KEEPCNT,
              unacknowledged = TCP_USER_TIMEOUT, unacknowledgedLimit = 25000;
#endif
    // Any non-zero value means keepalive is on.
    EXPECT_GT(option(SOL_SOCKET, SO_KEEPALIVE), 0);
#ifdef _WIN32
    if (option(IPPROTO_TCP, keepIdle) == -1) // Windows before 10 1709, and Wine
        GTEST_SKIP() << "this system does not report a socket's keepalive times";
#endif
    // Ten idle seconds before the first probe, then three probes 5 seconds apart: 10 + 3 × 5 = 25
    // seconds to drop a dead link, the same bound as unacknowledged data.
    EXPECT_EQ(option(IPPROTO_TCP, keepIdle), 10);
    EXPECT_EQ(option(IPPROTO_TCP, keepInterval), 5);
    EXPECT_EQ(option(IPPROTO_TCP, keepCount), 3);
    EXPECT_EQ(option(IPPROTO_TCP, unacknowledged), unacknowledgedLimit);
}
