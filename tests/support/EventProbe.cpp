/*
 * Helpers for tests that drive background jobs: finding the visible job progress window, running
 * an action once a polled condition holds, and counting live worker threads.
 */
#include "support/EventProbe.h"

#include "data/dataset/Job.h"
#include "ui/JobWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>

// Matches top-level widgets by the object name JobWait gives its window; returns null when none is
// visible.
QProgressDialog *visibleProgressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(wms::JobWait::windowName()))
            return qobject_cast<QProgressDialog *>(w);
    return nullptr;
}

// Polls every 10 ms and stops before the action runs, so the action runs once even if it spins an
// event loop; destroying the returned timer stops the polling.
std::unique_ptr<QTimer> once(std::function<bool()> condition, std::function<void()> action)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, condition = std::move(condition), action = std::move(action)] {
        if (!condition())
            return;
        t->stop();
        action();
    });
    timer->start();
    return timer;
}

int readThreadCount()
{
#ifdef _WIN32
    // No /proc there: the jobs whose worker (or cancel request) still runs.
    return wms::jobs::running();
#else
    // Counts the threads of this process whose kernel thread name equals the job worker's name.
    int count = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == wms::Job::workerThreadName)
            ++count;
    }
    return count;
#endif
}
