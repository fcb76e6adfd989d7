#include "support/TestServices.h"
#include "ui/WmsApplication.h"

#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
TestServices *services = nullptr;
}

TestServices &testServices() { return *services; }

// Widgets need the application object; tests run under the offscreen
// platform, or with WMSXQ_TEST_SCREEN=<width>x<height> on an X server of that
// size started for this process alone.
int main(int argc, char **argv)
{
    QProcess xServer; // outlives the application
    if (const QByteArray size = qgetenv("WMSXQ_TEST_SCREEN"); !size.isEmpty()) {
        xServer.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QString::fromLatin1(size + "x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xServer.waitForReadyRead(20000)) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        qputenv("DISPLAY", ":" + xServer.readLine().trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // Windows' Qt has no offscreen platform (it needs FreeType): there the
    // windows are Windows' own, which Wine draws on the test run's X server.
#ifdef Q_OS_WIN
    const QByteArray platform = "windows";
#else
    const QByteArray platform = "offscreen";
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", platform);
    TestServices recording;
    services = &recording;
    wms::WmsApplication app(argc, argv, recording);
    ::testing::InitGoogleTest(&argc, argv);
    // Ended as the program ends: a job a test left running (a scan poll)
    // stops before the exit, which on Windows could hang on a lock it held.
    return app.endJobs(RUN_ALL_TESTS());
}
