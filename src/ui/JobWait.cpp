#include "ui/JobWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLocale>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

namespace wms {

namespace {

constexpr int showAfterMs = 300;
constexpr int refreshMs = 100;

QString progressText(const Job &job, const QString &what)
{
    const QString about = what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what);
    const QString amount = QLocale().toString(job.progress());
    if (job.isWrite() || !job.isCancellable())
        return QStringLiteral("Se salveaza datele%1...").arg(about);
    switch (job.unit()) {
    case Job::Unit::RowsRead: return QStringLiteral("Se citesc datele%1...\n%2 randuri citite").arg(about, amount);
    case Job::Unit::RowsWritten: return QStringLiteral("Se scriu datele%1...\n%2 randuri scrise").arg(about, amount);
    case Job::Unit::Bytes: return QStringLiteral("Se descarca%1...\n%2 octeti").arg(about, amount);
    }
    return {};
}

// A write once sent, a file being put in place, must be seen to its end: its
// window takes neither Esc nor its close box.
class Unstoppable : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore(); // or the window closes all the same, only without a word to the dialog
            return true;
        }
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    }
};

} // namespace

const char *JobWait::windowName() { return "JobWait"; }

void JobWait::wait(Job &job)
{
    quitting_ = false;
    QEventLoop loop;
    connect(&job, &Job::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (job.isFinished())
        return;

    if (waits_.empty())
        qApp->installEventFilter(this);
    waits_.push_back({&job, &loop, QPointer<QWidget>(QApplication::activeWindow())});
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        waits_.pop_back();
        if (waits_.empty()) {
            qApp->removeEventFilter(this);
            deliverHeldInput();
        }
    });
    // The loop ends when the job does, once it is cancelled, for the progress
    // window, or when the program quits: its exit ends every event loop, and
    // no other starts until it has returned.
    const auto programQuits = [&job] { return !job.isFinished() && !job.isCancelled(); };

    // First quietly: the user's input waits in the queue, painting goes on.
    bool progressDue = false;
    QTimer::singleShot(showAfterMs, &loop, [&] {
        progressDue = true;
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!progressDue) {
        quitting_ = programQuits();
        return;
    }
    if (job.isFinished() || job.isCancelled())
        return;

    // The input the quiet wait deferred would be dropped by the progress
    // window's modality: taken now, and held until the wait is over.
    {
        const QScopedValueRollback holding(holdingInput_, true);
        QCoreApplication::processEvents();
    }
    if (job.isFinished() || job.isCancelled())
        return;
    waitInProgressWindow(job, loop, waits_.back().owner);
    quitting_ = programQuits();
}

void JobWait::waitInProgressWindow(Job &job, QEventLoop &loop, QWidget *owner)
{
    // Qt's modality keeps the user's input from the other windows, while its
    // own button, Esc and close box work.
    const QString what = job.what().isEmpty() && owner ? owner->windowTitle() : job.what();
    QPointer<QProgressDialog> dialog =
        new QProgressDialog(progressText(job, what), QStringLiteral("Cancel"), 0, 0, owner);
    const auto removeDialog = qScopeGuard([&dialog] { delete dialog; }); // owned by its window, which may go first
    dialog->setObjectName(QLatin1String(windowName()));
    dialog->setWindowTitle(QApplication::applicationName());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    // Cancel, Esc and the close box, until the job no longer hears a cancel.
    bool stoppable = true;
    const auto noLongerStoppable = [&] {
        if (!stoppable || !dialog || job.isCancellable())
            return;
        stoppable = false;
        dialog->setCancelButton(nullptr);
        dialog->installEventFilter(new Unstoppable(dialog));
        dialog->setLabelText(progressText(job, what));
    };
    const auto cancel = [&] {
        job.cancel();
        if (job.isCancelled()) {
            loop.quit();
            return;
        }
        // Too late: it is being put in place. The window, which the cancel
        // hid, shows again without Cancel until it is done.
        QTimer::singleShot(0, dialog, [&] {
            noLongerStoppable();
            dialog->show();
        });
    };
    connect(dialog, &QProgressDialog::canceled, &loop, cancel);
    connect(dialog, &QDialog::rejected, &loop, cancel);
    noLongerStoppable();
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, [&] {
        noLongerStoppable();
        if (dialog)
            dialog->setLabelText(progressText(job, what));
    });
    tick.start(refreshMs);
    dialog->show();
    dialog->activateWindow(); // the keyboard's, for Esc
    loop.exec();
}

bool JobWait::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        // The window a job was asked from closes: that job is no longer
        // wanted, nor any waited for inside its wait. Other windows, tooltips
        // and popups leave them alone; a write goes on to its end.
        const auto first = std::find_if(waits_.begin(), waits_.end(), [watched](const Waiting &w) { return w.owner.data() == watched; });
        for (auto w = first; w != waits_.end(); ++w) {
            w->job->cancel(); // refused by one that has begun to commit
            if (w->job->isCancelled())
                w->loop->quit();
        }
    } else if (event->type() == QEvent::InputMethod) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window()->objectName() != QLatin1String(windowName())) {
            heldInput_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
            return true;
        }
    } else if (holdingInput_) {
        switch (event->type()) {
        case QEvent::ShortcutOverride: // no shortcut starts a handler now: the key goes to its widget, later
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            heldInput_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true; // as the progress window would: a click replayed later could land anywhere
        default:
            break;
        }
    }
    return false;
}

void JobWait::deliverHeldInput()
{
    // Posted, so that they arrive after the handler that waited has returned.
    for (auto &[receiver, event] : std::exchange(heldInput_, {}))
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
}

} // namespace wms
