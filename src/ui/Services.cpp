/*
 * Carries out the desktop work the windows ask for: message and error boxes, the save dialog,
 * opening a file with the desktop's handler, the clock, the home and documents folders, and an
 * HTTP GET. The GET runs as a Job whose worker owns its network manager and event loop. The result
 * lives in a shared object that the worker's lambda fills, and it is moved out once the job's run
 * returns.
 */
#include "ui/Services.h"

#include "data/dataset/Job.h"
#include "data/table/Error.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTimer>

namespace wms {

void Services::showMessage(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QString(), text, QMessageBox::Ok);
}

void Services::showError(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QString(), text, QMessageBox::Ok);
}

std::optional<QString> Services::saveFileName(QWidget *parent, const QString &proposedPath, const QString &filter)
{
    const QString path = QFileDialog::getSaveFileName(parent, QString(), proposedPath, filter);
    // QFileDialog gives an empty path when the user cancels, which is turned into nothing.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void Services::openFile(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QDateTime Services::now() const { return QDateTime::currentDateTime(); }

QString Services::homeFolder() const
{
#ifdef Q_OS_WIN
    // APPDATA, or the user's home when that variable is unset, with backslashes turned into
    // slashes.
    return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA", QDir::homePath()));
#else
    return QDir::homePath();
#endif
}

QString Services::documentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

HttpResult Services::httpGet(const QUrl &url)
{
    // A job like any other: waited for with the progress window and Cancel.
    auto result = std::make_shared<HttpResult>();
    Job download(url.fileName(), [url, result](JobState &state) {
        QNetworkAccessManager manager; // of the worker's thread, with its own event loop
        manager.setTransferTimeout(30000);
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Totals become increments: counted keeps the last total, so totals of 100 and then 250
        // add 100 and then 150.
        QObject::connect(reply, &QNetworkReply::downloadProgress, [&state, counted = qint64(0)](qint64 received, qint64) mutable {
            state.addProgress(received - std::exchange(counted, received));
        });
        QTimer cancelled;
        // Cancel is polled every 20 ms on the worker's own loop; abort finishes the reply, and
        // that quits the loop.
        QObject::connect(&cancelled, &QTimer::timeout, reply, [&state, reply] {
            if (state.isCancelled())
                reply->abort();
        });
        cancelled.start(20);
        state.setRunning();
        // A reply that has already finished would never emit finished into this loop, so exec
        // would never return.
        if (!reply->isFinished())
            loop.exec();
        // Checked before the result is read, so an aborted transfer throws rather than coming back
        // as a transfer error.
        if (state.isCancelled())
            throw Cancelled();
        result->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result->body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError)
            result->error = reply->errorString();
        delete reply;
    }, Job::Unit::Bytes);
    download.run();
    return std::move(*result);
}

} // namespace wms
