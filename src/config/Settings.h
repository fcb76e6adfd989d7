#pragma once

#include "data/pg/Connection.h"

#include <QString>
#include <QVariant>

namespace wms {

// How the picking list is laid out. At the defaults the page is the one the
// program has always written.
struct ReportSettings {
    enum class Order { Article, Location };
    bool barcodes = false;        // report/barcodes: each line's code also drawn as a barcode
    Order order = Order::Article; // report/order: articol, or locatie for the walk along the shelves
};

// How the scan viewer follows the scanning.
struct ScanViewerSettings {
    static constexpr int maxRefreshSeconds = 3600; // an hour: beyond it the viewer would seem not to follow at all
    bool follow = true;     // scans/follow: the lists refresh themselves while shown; the user's last choice wins
    int refreshSeconds = 5; // scans/refreshSeconds: how often they look for new scans
};

// The program's settings, from an INI file at the per-user config location
// or at the path in WMSXQ_SETTINGS. Every setting has a built-in default;
// the database password is never one of them: libpq reads it from its passfile.
// The administrator writes that file by hand and the program only reads it:
// what the program remembers (window places, the follow choice) goes to a
// state file of its own beside it, which is only the program's memory, so
// one that cannot be read or holds wrong values is as good as none.
struct Settings {
    ConnectionSettings conTez;    // company database, until a login repoints it
    ConnectionSettings conTezMob; // registry
    ConnectionSettings conTezGen; // general database
    QString soundBaseUrl;         // the sound files lie under <base>/tezSounds/
    QString initialUser;          // glUser before any login
    QString initialUserPassword;  // glUserPass before any login
    ReportSettings report;        // the picking list
    ScanViewerSettings scans;     // the scan viewer
    int idleSeconds = 30;         // database/idleSeconds: how long a connection waits for the next statement; 0: none waits
    QString file;                 // where they were read from

    static QString path();
    // The state file beside a settings file (wWmsXQ.state.ini in its folder);
    // none beside none.
    static QString statePath(const QString &settingsFile);
    // Throws Error when a setting has a value the program refuses.
    static Settings load(const QString &path = Settings::path());
    // Keeps a choice the user made in the state file beside the settings
    // file; throws Error when it cannot.
    void remember(const QString &key, const QVariant &value) const { remember(file, key, value); }
    static void remember(const QString &settingsFile, const QString &key, const QVariant &value);
};

} // namespace wms
