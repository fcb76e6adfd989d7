#include "ui/ReadProgress.h"

#include "data/BackgroundRead.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

namespace wms {

namespace {

constexpr int showAfterMs = 300;
constexpr int refreshMs = 100;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool inProgressWindow(QObject *object)
{
    const auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->window()->objectName() == QLatin1String(ReadProgress::windowName());
}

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

    const QScopedValueRollback current(read_, &read);
    if (depth_++ == 0)
        qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        if (--depth_ == 0)
            qApp->removeEventFilter(this);
    });

    const QPointer<QWidget> owner = QApplication::activeWindow();
    const QString what = read.what().isEmpty() && owner ? owner->windowTitle() : read.what();
    QPointer<QProgressDialog> dialog; // owned by the window it stands over, which may go first
    const auto removeDialog = qScopeGuard([&dialog] { delete dialog; });
    QTimer tick;
    tick.setInterval(refreshMs);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (dialog)
            dialog->setLabelText(progressText(what, read.rowsRead()));
    });
    QTimer::singleShot(showAfterMs, &loop, [&] {
        dialog = new QProgressDialog(progressText(what, read.rowsRead()), QStringLiteral("Cancel"), 0, 0, owner);
        dialog->setObjectName(QLatin1String(windowName()));
        dialog->setWindowTitle(QApplication::applicationName());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(0);
        connect(dialog, &QProgressDialog::canceled, &loop, [&read] { read.cancel(); });
        dialog->show();
        tick.start();
    });
    loop.exec();
}

bool ReadProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType() && !inProgressWindow(watched)) {
        // A window or dialog closes: what it waited for is no longer wanted.
        // Tooltips and popups close too, and mean nothing of the kind.
        const Qt::WindowType type = static_cast<QWidget *>(watched)->windowType();
        if (read_ && (type == Qt::Window || type == Qt::Dialog))
            read_->cancel();
        return false;
    }
    return isUserInput(event->type()) && !inProgressWindow(watched);
}

} // namespace wms
