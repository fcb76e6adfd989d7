#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// Starts this test binary as a child that plays the program in the test
// named (WMSXQ_QUIT_CHILD), and waits until it says marker or ends: what it
// said, with its errors when it did not say marker.
inline QByteArray startQuittingChild(QProcess &child, const char *test, const char *marker)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WMSXQ_QUIT_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    QByteArray said;
    // Whether it came in time shows in what was said, which the caller checks.
    (void)QTest::qWaitFor([&] {
        said += child.readAllStandardOutput();
        return said.contains(marker) || child.state() == QProcess::NotRunning;
    }, 20000);
    if (!said.contains(marker))
        said += child.readAllStandardError();
    return said;
}
