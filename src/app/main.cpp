/*
 * Starts the program: builds the services and the application, creates the Program from the loaded
 * settings, shows its menu window and runs the event loop. An Error or standard exception thrown
 * on the way ends it with exit code 1, after the message goes to stderr and to an error box.
 */
#include "app/Program.h"
#include "app/u_wMenuWMS.h"
#include "config/Settings.h"
#include "data/table/Error.h"
#include "ui/Handlers.h"
#include "ui/Services.h"
#include "ui/WmsApplication.h"

#include <cstdio>

namespace {

int startFailed(const wms::WmsApplication &app, const QString &what)
{
    const QString message = wms::withFullStop(what);
    std::fprintf(stderr, "wWmsXQ: %s\n", message.toLocal8Bit().constData());
    app.showError(message);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    wms::Services services;
    wms::WmsApplication app(argc, argv, services);
    try {
        int exitCode = 0;
        {
            Program program(wms::Settings::load(), services, app.applicationKey());
            program.wMenuWMS->show();
            exitCode = app.exec();
        } // the windows let go of their jobs
        // The Program's scope has closed by now, so its windows are gone before the remaining jobs
        // are ended with the loop's exit code.
        return app.endJobs(exitCode);
    } catch (const wms::Error &e) { // an error while the instances are created ends the program
        return startFailed(app, wms::errorText(e));
    } catch (const std::exception &e) {
        return startFailed(app, QString::fromUtf8(e.what()));
    }
}
