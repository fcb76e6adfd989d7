#include "app/Program.h"
#include "app/u_wMenuWMS.h"
#include "config/Settings.h"
#include "data/Error.h"
#include "ui/Services.h"
#include "ui/WmsApplication.h"

#include <cstdio>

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
        return app.endJobs(exitCode);
    } catch (const std::exception &e) {
        // An error while the instances are created ends the program.
        const QString message = wms::withFullStop(QString::fromUtf8(e.what()));
        std::fprintf(stderr, "wWmsXQ: %s\n", message.toLocal8Bit().constData());
        app.showError(message);
        return 1;
    }
}
