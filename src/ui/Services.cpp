#include "ui/Services.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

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
    return qEnvironmentVariable("APPDATA", QDir::homePath());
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
    QNetworkAccessManager manager;
    manager.setTransferTimeout(30000);
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    reply->deleteLater();
    return result;
}

} // namespace wms
