#pragma once

#include "data/pg/Connection.h"
#include "data/table/Error.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

// The forwarder of support/slow_link.py between the program and a server on
// 127.0.0.1: a fixed one-way time in each direction, and a count of the
// connections and round trips that went through it.
class SlowLink {
public:
    // passfile: the server's; the link's own names its port too.
    SlowLink(int targetPort, const QString &passfile, int oneWayMs = 0)
    {
        process_.start(QStringLiteral("python3"), {QStringLiteral(WMSXQ_TESTS_DIR "/support/slow_link.py"),
                                                   QString::number(targetPort), QString::number(oneWayMs)});
        port_ = readLine().trimmed().toInt();
        QFile original(passfile);
        if (!original.open(QIODevice::ReadOnly) || !passfile_.open())
            throw wms::Error(QStringLiteral("no passfile for the forwarder"));
        const QByteArray lines = original.readAll();
        passfile_.write(lines);
        passfile_.write(QByteArray(lines).replace(':' + QByteArray::number(targetPort) + ':', ':' + QByteArray::number(port_) + ':'));
        passfile_.close();
    }
    ~SlowLink()
    {
        process_.closeWriteChannel(); // it ends when its input closes
        if (!process_.waitForFinished(3000))
            process_.kill();
    }
    SlowLink(const SlowLink &) = delete;
    SlowLink &operator=(const SlowLink &) = delete;

    int port() const { return port_; }
    QString passfile() const { return passfile_.fileName(); }
    // The same server, reached through the link.
    wms::ConnectionSettings through(wms::ConnectionSettings s) const
    {
        s.port = port_;
        s.passfile = passfile();
        return s;
    }

    struct Counts {
        int connections = 0;
        int roundTrips = 0;
    };
    // So far.
    Counts counts()
    {
        process_.write("count\n");
        const QList<QByteArray> numbers = readLine().trimmed().split(' ');
        return {numbers.value(0).toInt(), numbers.value(1).toInt()};
    }

private:
    QByteArray readLine()
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000))
                throw wms::Error(QStringLiteral("the forwarder does not answer"));
        return process_.readLine();
    }

    QProcess process_;
    QTemporaryFile passfile_;
    int port_ = 0;
};
