#include "support/HttpsServer.h"

#include "data/table/Error.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

HttpsServer::HttpsServer()
{
    const QString cert = dir_.filePath(QStringLiteral("cert.pem")), key = dir_.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-nodes", "-newkey", "rsa:2048", "-days", "1", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    // openssl must be on the PATH. A run longer than 30 s, or a nonzero exit, throws before any
    // server is set up.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw wms::Error(QStringLiteral("openssl could not make a test certificate"));

    QFile certFile(cert), keyFile(key);
    certFile.open(QIODevice::ReadOnly);
    keyFile.open(QIODevice::ReadOnly);
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    server_.setSslConfiguration(config);

    // Clients of this process trust the certificate; verification stays on.
    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    client.addCaCertificate(certificate);
    // This changes the default for every SSL socket the process makes afterwards, so the
    // constructor must run before the clients that should trust it.
    QSslConfiguration::setDefaultConfiguration(client);

    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = server_.nextPendingConnection())
            serve(socket);
    });
    // No port is given, so the system picks a free one, and baseUrl reads it back.
    if (!server_.listen(QHostAddress::LocalHost))
        throw wms::Error(QStringLiteral("the test HTTPS server cannot listen"));
}

QString HttpsServer::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }

void HttpsServer::serve(QTcpSocket *socket)
{
    // Each socket deletes itself once its peer or the server closes it.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // peek leaves the bytes buffered, so a head that arrives in pieces is checked again on the
        // next readyRead.
        const QByteArray head = socket->peek(64 * 1024);
        if (!head.contains("\r\n\r\n"))
            return;
        socket->readAll();
        // For a request line like "GET /a HTTP/1.1", the second space-separated field is "/a". A
        // line with no space gives an empty path.
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        requested_ << path;
        // An unregistered path gets 404 with the body "not here".
        const Answer a = answers_.value(path, Answer{404, "not here"});
        // Content-Length is always the full body size. For a 10-byte body dropped halfway, the
        // header says 10 while 5 bytes are sent before the abort.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: "
                           + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (a.dropHalfway) {
            socket->write(reply + a.body.left(a.body.size() / 2));
            socket->flush();
            socket->abort();
            return;
        }
        socket->write(reply + a.body);
        socket->disconnectFromHost();
    });
}
