/*
 * Finds, reads and checks the program's INI settings, and keeps user choices in a state file
 * beside them. load() reads each key with a built-in default and fills the three connection
 * settings from one shared user, passfile and SSL block. It throws Error naming the key, value and
 * file when a value is refused. remember() writes one key to the state file, and load() then
 * prefers that file's follow choice over the INI value.
 */
#include "config/Settings.h"

#include "data/table/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace wms {

QString Settings::path()
{
    // WMSXQ_SETTINGS, when set and not empty, wins over the per-user location.
    const QString fromEnv = qEnvironmentVariable("WMSXQ_SETTINGS");
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef Q_OS_WIN
    // The roaming folder, as the home folder: it follows the user from PC to PC.
    const QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
#else
    // On other systems the generic config folder is used, and the file goes in a wWmsXQ folder
    // there.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    return base + QStringLiteral("/wWmsXQ/wWmsXQ.ini");
}

QString Settings::statePath(const QString &settingsFile)
{
    // An empty settings path gives an empty state path, which rememberedFollow() and remember()
    // both treat as no state file.
    if (settingsFile.isEmpty())
        return {};
    return QFileInfo(settingsFile).dir().filePath(QStringLiteral("wWmsXQ.state.ini"));
}

namespace {

// The user's last choice to follow the scanning, when the state file holds
// one the program could have written.
std::optional<bool> rememberedFollow(const QString &stateFile)
{
    if (stateFile.isEmpty())
        return {};
    const QString value = QSettings(stateFile, QSettings::IniFormat).value(QStringLiteral("scans/follow")).toString();
    // Anything but exactly true or false counts as no remembered choice, so the INI value or its
    // default decides. That includes another letter case, a number or a missing key.
    if (value != QLatin1String("true") && value != QLatin1String("false"))
        return {};
    return value == QLatin1String("true");
}

} // namespace

Settings Settings::load(const QString &path)
{
    QSettings ini(path, QSettings::IniFormat);
    const QString user = ini.value(QStringLiteral("database/user"), QStringLiteral("tez")).toString();
    const QString passfile = ini.value(QStringLiteral("database/passfile")).toString();
    // Passwords cross the network once a login requires SSL: no mode that
    // would let them go in the clear.
    QString sslMode = ini.value(QStringLiteral("database/sslmode")).toString();
    // An absent or empty sslmode means require.
    if (sslMode.isEmpty())
        sslMode = QStringLiteral("require");
    if (!QStringList{"require", "verify-ca", "verify-full"}.contains(sslMode))
        throw Error(QStringLiteral("The setting database/sslmode is \"%1\" in %2; it must be require, verify-ca or "
                                   "verify-full")
                        .arg(sslMode, path));
    const QString sslRootCert = ini.value(QStringLiteral("database/sslrootcert")).toString();
    // Each connection takes host, port and database from its own group, with port 5432 by default.
    // User, passfile and SSL settings are the same for all three.
    auto connection = [&](const QString &group, const QString &host, const QString &database) {
        ConnectionSettings c;
        c.host = ini.value(group + QStringLiteral("/host"), host).toString();
        c.port = ini.value(group + QStringLiteral("/port"), 5432).toInt();
        c.database = ini.value(group + QStringLiteral("/database"), database).toString();
        c.user = user;
        c.passfile = passfile;
        c.requiredSslMode = sslMode;
        c.sslRootCert = sslRootCert;
        return c;
    };
    Settings s;
    s.conTez = connection(QStringLiteral("conTez"), QStringLiteral("192.168.1.10"), QStringLiteral("tez1"));
    s.conTezMob = connection(QStringLiteral("conTezMob"), QStringLiteral("localhost"), QStringLiteral("tez_mob"));
    s.conTezGen = connection(QStringLiteral("conTezGen"), QStringLiteral("localhost"), QStringLiteral("tez_gen"));
    s.soundBaseUrl = ini.value(QStringLiteral("sounds/baseUrl"), QStringLiteral("https://localhost")).toString();
    s.initialUser = ini.value(QStringLiteral("login/user"), QStringLiteral("B2B")).toString();
    s.initialUserPassword = ini.value(QStringLiteral("login/password")).toString(); // a secret: no built-in value
    // A misspelt value stops the program rather than quietly printing another page.
    auto oneOf = [&](const QString &key, const QStringList &allowed) {
        const QString value = ini.value(key).toString();
        // An absent or empty key takes the first allowed value as its default, so report/barcodes
        // defaults to false and report/order to articol.
        if (value.isEmpty())
            return allowed.front();
        if (!allowed.contains(value))
            throw Error(QStringLiteral("The setting %1 is \"%2\" in %3; it must be %4")
                            .arg(key, value, path, allowed.join(QStringLiteral(" or "))));
        return value;
    };
    s.report.barcodes = oneOf(QStringLiteral("report/barcodes"), {"false", "true"}) == QLatin1String("true");
    s.report.order = oneOf(QStringLiteral("report/order"), {"articol", "locatie"}) == QLatin1String("locatie")
                         ? ReportSettings::Order::Location
                         : ReportSettings::Order::Article;
    // A readable true or false in the state file wins; otherwise scans/follow from the INI
    // decides, and it is true when absent.
    s.scans.follow = rememberedFollow(statePath(path)).value_or(ini.value(QStringLiteral("scans/follow"), true).toBool());
    // Read as text: a number beyond int would otherwise wrap around into range.
    bool secondsOk = true;
    const QString seconds = ini.value(QStringLiteral("scans/refreshSeconds"), QStringLiteral("5")).toString();
    // Example: "99999999999" fails toInt and is refused, and "0" or "3601" fall outside 1 to
    // maxRefreshSeconds and are refused too.
    s.scans.refreshSeconds = seconds.toInt(&secondsOk);
    if (!secondsOk || s.scans.refreshSeconds < 1 || s.scans.refreshSeconds > ScanViewerSettings::maxRefreshSeconds)
        throw Error(QStringLiteral("The setting scans/refreshSeconds is \"%1\" in %2; it must be a whole number of seconds "
                                   "from 1 to %3")
                        .arg(seconds, path)
                        .arg(ScanViewerSettings::maxRefreshSeconds));
    bool idleOk = true;
    const QString idle = ini.value(QStringLiteral("database/idleSeconds"), QStringLiteral("30")).toString();
    s.idleSeconds = idle.toInt(&idleOk);
    // 0 is accepted; a negative or non-numeric value throws.
    if (!idleOk || s.idleSeconds < 0)
        throw Error(QStringLiteral("The setting database/idleSeconds is \"%1\" in %2; it must be a whole number of seconds, "
                                   "0 or more")
                        .arg(idle, path));
    s.file = path;
    return s;
}

void Settings::remember(const QString &settingsFile, const QString &key, const QVariant &value)
{
    const QString file = statePath(settingsFile);
    if (file.isEmpty())
        return;
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(key, value);
    // sync() writes at once, so the status checked next reflects this write.
    ini.sync();
    // A state file with lines it could not read (FormatError) is still written, in good form.
    if (ini.status() == QSettings::AccessError)
        throw Error(QStringLiteral("The setting %1 could not be kept in %2").arg(key, file), ErrorKind::File);
}

} // namespace wms
