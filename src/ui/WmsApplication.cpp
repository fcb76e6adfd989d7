#include "ui/WmsApplication.h"

#include "data/table/Error.h"
#include "ui/Handlers.h"
#include "ui/Services.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace wms {

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString applicationKeyFromFile(const QString &programFile)
{
    // Either separator: the name may come from another platform's path.
    const qsizetype slash = std::max(programFile.lastIndexOf(QLatin1Char('/')), programFile.lastIndexOf(QLatin1Char('\\')));
    QString name = programFile.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

WmsApplication::WmsApplication(int &argc, char **argv, Services &services)
    : QApplication(argc, argv), services_(services), applicationKey_(applicationKeyFromFile(applicationFilePath()))
{
    // QApplication gave the C library the user's locale. Libraries that print
    // numbers into files with it would write the user's decimal comma, so
    // they print as C does; what the windows show comes from QLocale, which
    // reads the user's settings by itself.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName(applicationKey_);
    jobs::setWaiter(&jobWait_);
    translateQtDialogs(QLocale::system());
}

WmsApplication::~WmsApplication() { jobs::setWaiter(nullptr); }

int WmsApplication::endJobs(int exitCode)
{
    jobs::setWaiter(nullptr);
    if (!jobs::shutdown(quitDeadline)) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}

bool WmsApplication::translateQtDialogs(const QLocale &locale)
{
    removeTranslator(&qtDialogs_);
    // Debian's Qt 6.4 has no Romanian qtbase: the program carries its own. The
    // locale's language decides, as it does for the rest of the program's
    // words, whatever LANGUAGE asks for.
    if (locale.language() != QLocale::Romanian || !qtDialogs_.load(QStringLiteral(":/translations/qtbase_ro.qm")))
        return false;
    return installTranslator(&qtDialogs_);
}

void WmsApplication::showError(const QString &message) const
{
    services_.showError(activeWindow(), withFullStop(message));
}

bool WmsApplication::notify(QObject *receiver, QEvent *event)
{
    // The last net: handlers connected through connectHandler stop their own
    // errors; this catches what an event handler lets through.
    bool result = false;
    runHandler([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace wms
