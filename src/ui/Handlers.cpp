/*
 * Turns errors into the text the user sees and reports it in the application's error box, or on
 * the error output without one; runHandler is where other handlers' errors stop.
 */
#include "ui/Handlers.h"

#include "data/table/Error.h"
#include "ui/WmsApplication.h"

namespace wms {

QString errorText(const Error &error)
{
    if (error.kind() != ErrorKind::Network)
        return error.message();
    // Network errors lead with a fixed sentence; when the server's message is empty, the sentence
    // stands alone.
    const QString sentence = QStringLiteral("Serverul nu raspunde.");
    return error.message().isEmpty() ? sentence : sentence + QLatin1Char('\n') + error.message();
}

void reportError(const QString &message)
{
    if (const auto *app = qobject_cast<WmsApplication *>(QCoreApplication::instance()))
        app->showError(message);
    else
        qCritical("%s", qPrintable(withFullStop(message)));
}

bool runHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Error &e) {
        if (!e.isCancelled()) // a cancel is what the user asked for: nothing to show
            reportError(errorText(e));
    } catch (const std::exception &e) {
        // Other standard exceptions report their what() text; exceptions of other types are not
        // caught here.
        reportError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace wms
