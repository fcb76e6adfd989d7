#include "ui/ReadProgress.h"

#include "data/BackgroundRead.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

namespace wms {

namespace {

constexpr int showAfterMs = 300;
constexpr int refreshMs = 100;
constexpr int showProgress = 1; // the quiet wait's exit code when the progress window is due

QString progressText(const QString &what, qint64 rows)
{
    return QStringLiteral("Se citesc datele%1...\n%2 randuri citite")
        .arg(what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what), QLocale().toString(rows));
}

} // namespace

const char *ReadProgress::windowName() { return "ReadProgress"; }

void ReadProgress::wait(BackgroundRead &read)
{
    if (QThread::currentThread() != thread())
        return; // the caller blocks until the read ends
    QEventLoop loop;
    connect(&read, &BackgroundRead::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (read.isFinished())
        return;

    const QScopedValueRollback currentRead(read_, &read);
    const QScopedValueRollback currentLoop(loop_, &loop);
    const QScopedValueRollback currentOwner(owner_, QPointer<QWidget>(QApplication::activeWindow()));
    if (depth_++ == 0)
        qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        if (--depth_ == 0) {
            qApp->removeEventFilter(this);
            deliverHeldInput();
        }
    });
    const QPointer<QWidget> owner = owner_;

    // First quietly: the user's input waits in the queue, painting goes on.
    QTimer::singleShot(showAfterMs, &loop, [&loop] { loop.exit(showProgress); });
    if (loop.exec(QEventLoop::ExcludeUserInputEvents) != showProgress || read.isFinished() || read.isCancelled())
        return;

    // The input the quiet wait deferred would be dropped by the progress
    // window's modality: taken now, and held until the wait is over.
    {
        const QScopedValueRollback holding(holdingInput_, true);
        QCoreApplication::processEvents();
    }
    if (read.isFinished() || read.isCancelled())
        return;

    // Then the progress window; Qt's modality keeps the user's input from the
    // other windows, while its own button, Esc and close box work.
    const QString what = read.what().isEmpty() && owner ? owner->windowTitle() : read.what();
    QPointer<QProgressDialog> dialog = new QProgressDialog(progressText(what, read.rowsRead()), QStringLiteral("Cancel"), 0, 0, owner);
    const auto removeDialog = qScopeGuard([&dialog] { delete dialog; }); // owned by its window, which may go first
    dialog->setObjectName(QLatin1String(windowName()));
    dialog->setWindowTitle(QApplication::applicationName());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    const auto cancel = [&read, &loop] {
        read.cancel();
        loop.quit();
    };
    connect(dialog, &QProgressDialog::canceled, &loop, cancel);
    connect(dialog, &QDialog::rejected, &loop, cancel); // Esc and the close box
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (dialog)
            dialog->setLabelText(progressText(what, read.rowsRead()));
    });
    tick.start(refreshMs);
    dialog->show();
    dialog->activateWindow(); // the keyboard's, for Esc
    loop.exec();
}

bool ReadProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == owner_ && owner_) {
        // The window the read was asked from closes: its read is no longer
        // wanted. Other windows, tooltips and popups leave it alone.
        read_->cancel();
        loop_->quit();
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

void ReadProgress::deliverHeldInput()
{
    // Posted, so that they arrive after the handler that waited has returned.
    for (auto &[receiver, event] : std::exchange(heldInput_, {}))
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
}

} // namespace wms
