#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

namespace wms {

struct HttpResult {
    int status = 0;     // HTTP status; 0 when no response came
    QByteArray body;
    QString error;      // empty when the transfer completed
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};

// What the windows need from the desktop, behind one object so that tests
// drive every window without a modal dialog, a real clock or the network.
class Services {
public:
    virtual ~Services() = default;

    virtual void showMessage(QWidget *parent, const QString &text);
    virtual void showError(QWidget *parent, const QString &text);
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> saveFileName(QWidget *parent, const QString &proposedPath, const QString &filter);
    virtual void openFile(const QString &path);
    virtual QDateTime now() const;
    // $HOME; the roaming application-data folder on Windows.
    virtual QString homeFolder() const;
    virtual QString documentsFolder() const;
    // Waits for the whole response as for any job: the progress window
    // after a moment, with Cancel, which throws Cancelled.
    virtual HttpResult httpGet(const QUrl &url);
};

} // namespace wms
