#pragma once

#include <QByteArray>
#include <QMap>
#include <QSslServer>
#include <QStringList>
#include <QTemporaryDir>

// A real HTTPS server in the test process, with a certificate made for it at
// start and trusted by this process only. It answers each path with a status
// and a body, or drops the connection halfway through the body.
class HttpsServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool dropHalfway = false;
    };

    HttpsServer();
    QString baseUrl() const;
    void answer(const QString &path, Answer a) { answers_[path] = std::move(a); }
    const QStringList &requestedPaths() const { return requested_; }

private:
    void serve(QTcpSocket *socket);

    QTemporaryDir dir_;
    QSslServer server_;
    QMap<QString, Answer> answers_;
    QStringList requested_;
};
