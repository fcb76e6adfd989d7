// Cancel clicked while the server no longer answers: from the click to the
// window answering again (the read's wait returning), for a read whose
// statement runs and one still connecting, through a forwarder that goes
// silent as a dropped network does (tests/support/freezing_proxy.py).
// Needs scripts/bench (WMSXQ_TEST_PORT, WMSXQ_TEST_PASSFILE, WMSXQ_BENCH_DB).
#include "BenchApplication.h"
#include "BenchServer.h"
#include "data/pg/ResultSet.h"
#include "data/table/Error.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace wms;

namespace {

// One measurement: the read through a fresh forwarder, silenced before it
// connects or once its statement runs, then cancelled from its progress window.
double cancelMs(bool whileConnecting)
{
    QProcess proxy;
    proxy.start(QStringLiteral("python3"), {QStringLiteral(WMSXQ_SOURCE_DIR "/tests/support/freezing_proxy.py"),
                                           QString::number(benchServer().port)});
    proxy.waitForReadyRead(10000);
    const int port = proxy.readLine().trimmed().toInt();
    const auto freeze = [&] { ::kill(pid_t(proxy.processId()), SIGUSR1); };
    // The passfile names the port: the forwarder's.
    ConnectionSettings settings = benchServer();
    QFile original(settings.passfile);
    QTemporaryFile passfile;
    if (!original.open(QIODevice::ReadOnly) || !passfile.open())
        throw Error(QStringLiteral("no passfile"));
    passfile.write(original.readAll().replace(':' + QByteArray::number(settings.port) + ':', ':' + QByteArray::number(port) + ':'));
    passfile.close();
    settings.port = port;
    settings.passfile = passfile.fileName();
    Connection connection(settings);
    ResultSet rs(&connection, QStringLiteral("select pg_sleep(60) as s"));
    if (whileConnecting)
        freeze();
    QElapsedTimer sinceClick;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible() && !sinceClick.isValid()) {
                if (!whileConnecting)
                    freeze();
                sinceClick.start();
                p->findChild<QPushButton *>()->click(); // as the user's click does
            }
    });
    poll.start(10);
    try {
        rs.open();
    } catch (const Error &) {
    }
    const double ms = double(sinceClick.nsecsElapsed()) / 1e6;
    proxy.kill();
    proxy.waitForFinished();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    const BenchApplication app(argc, argv);
    try {
        for (const bool whileConnecting : {false, true}) {
            std::vector<double> runs;
            for (int i = 0; i < 5; ++i)
                runs.push_back(cancelMs(whileConnecting));
            std::sort(runs.begin(), runs.end());
            std::printf("cancel with the server blackholed, %s: click to the window answering, median %.1f ms, worst %.1f ms "
                        "(aim <= 1000 ms)\n",
                        whileConnecting ? "while connecting" : "while the statement runs", runs[runs.size() / 2],
                        runs.back());
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "cancel_bench: %s\n", e.what());
        return 1;
    }
    // As the program quits: what is stuck on a dead link is not waited for.
    if (!jobs::shutdown(std::chrono::milliseconds(1500)))
        std::_Exit(0);
    return 0;
}
