// How long the window stops answering while the delivery analysis over a
// year opens on the large company (db/bench.sql): the largest gap between two
// ticks of a 10 ms timer, with the read waited for as the program does it
// (into an empty grid, then again over the rows it shows), beside the same
// open blocking the window as it did before; and in that gap, how long the UI
// thread ran and how long it waited for a CPU (EventLoopGap.h). Needs
// scripts/bench (WMSXQ_TEST_PORT, WMSXQ_TEST_PASSFILE, WMSXQ_BENCH_DB).
#include "BenchServer.h"
#include "EventLoopGap.h"
#include "config/Settings.h"
#include "data/table/Error.h"
#include "login/u_dmCon.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "ui/JobWait.h"
#include "ui/Services.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace wms;

namespace {

using Run = EventLoopRun;

// Presses "Cauta" with the timer running, the rows read anew: into an empty
// grid, or over the rows it shows (a second search).
Run search(TwWmsXqAnalizaLivrari &analysis, bool overRowsShown = false)
{
    if (!overRowsShown)
        analysis.dsAnalizaLivrari.close();
    return ticking([&] { analysis.form().Button1->click(); });
}

void print(const char *what, const Run &run)
{
    std::printf("  %-37s %.0f ms (%s) in %.0f ms, %d ticks\n", what, run.largestGapMs, run.gaps.said().c_str(),
                run.totalMs, run.ticks);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        Services services;
        JobWait jobWait; // as the program's application object installs it
        jobs::setWaiter(&jobWait);
        Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
        settings.conTez = benchServer();
        TdmCon dm(settings, QStringLiteral("wWmsXQ"));
        TwWmsXqAnalizaLivrari analysis(dm, services);
        const QDate to = QDate::currentDate();
        analysis.form().DateEditDataIncep->setDate(to.addYears(-1));
        analysis.form().DateEditDataSf->setDate(to);
        analysis.show();

        const Run waited = search(analysis);
        const int rows = analysis.dsAnalizaLivrari.recordCount();
        const Run again = search(analysis, true);
        jobs::setWaiter(nullptr); // as before: the read blocks the window
        const Run blocked = search(analysis);
        jobs::setWaiter(&jobWait);

        std::printf("delivery analysis over a year, %d rows: largest gap of the event loop (aim <= 25 ms), the UI\n"
                    "thread's own time and its wait for a CPU in it, and the longest it ran between two turns\n", rows);
        print("waiting with the windows painting:", waited);
        print("the same over the year's rows shown:", again);
        print("blocking, as before:", blocked);
    } catch (const Error &e) {
        std::fprintf(stderr, "responsive_bench: %s\n", e.what());
        return 1;
    }
}
