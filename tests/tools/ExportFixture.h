#pragma once

#include "data/dataset/Job.h"
#include "data/pg/ResultSet.h"
#include "login/u_dmCon.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_wExportDataSet.h"
#include "ui_u_wExportDataSet.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

// The export window over a result set of awkward values, and waiters that
// stand in for the program's: what the export tests share.

inline const char *const trickySql = R"(select * from (values
    (1, 'plain', 2.5::float8, true, date '2024-02-29', timestamp '2024-02-29 13:45:10.5', null::text),
    (2, 'comma, "quote"' || E'\n' || 'line', -0.1, false, null, null, ''),
    (3, 'Ăéß 漢字 Привет', 1e20, null, date '1999-12-31', timestamp '2000-01-01 00:00:00', 'x')
) as v(id, text, qty, flag, day, moment, maybe) order by id)";

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows enough that a cancel finds them still being written.
inline QString manyRows(int rows)
{
    return QStringLiteral("select i as id, repeat('x', 50) as t, date '2024-05-01' + i % 300 as day "
                          "from generate_series(1, %1) i")
        .arg(rows);
}

// Waits for an export as the program's waiter would, with no window: runs
// meanwhile first, on the UI thread while the job writes, then waits for the
// job to end and keeps what it saw of it. The program's waiter is back at
// the end of the scope.
class ExportWaiter : public wms::JobWaiter {
public:
    ExportWaiter() { wms::jobs::setWaiter(this); }
    ~ExportWaiter() override { wms::jobs::setWaiter(previous_); }

    void wait(wms::Job &job) override
    {
        if (meanwhile)
            meanwhile(job);
        while (!job.isFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        what = job.what();
        unit = job.unit();
        status = job.status();
        progress = job.progress();
    }
    bool isWaiting() const override { return false; }

    std::function<void(wms::Job &)> meanwhile;
    QString what;
    wms::Job::Unit unit = wms::Job::Unit::Bytes;
    wms::Job::Status status = wms::Job::Status::Connecting;
    qint64 progress = -1;

private:
    wms::JobWaiter *previous_ = wms::jobs::waiter();
};

// Waits as the program's waiter does when the user cancels: once the job has
// got as far as the test asks (or has ended), cancels it and returns at once,
// keeping what it saw of it at that moment.
class CancellingWaiter : public wms::JobWaiter {
public:
    explicit CancellingWaiter(std::function<bool(const wms::Job &)> when) : when_(std::move(when))
    {
        wms::jobs::setWaiter(this);
    }
    ~CancellingWaiter() override { wms::jobs::setWaiter(previous_); }

    void wait(wms::Job &job) override
    {
        while (!job.isFinished() && !when_(job))
            std::this_thread::yield();
        progress = job.progress();
        cancellable = job.isCancellable();
        if (meanwhile)
            meanwhile(job);
        job.cancel();
    }
    bool isWaiting() const override { return false; }

    std::function<void(wms::Job &)> meanwhile; // after what it saw, before the cancel
    qint64 progress = -1;
    bool cancellable = false;

private:
    std::function<bool(const wms::Job &)> when_;
    wms::JobWaiter *previous_ = wms::jobs::waiter();
};

class ExportTest : public ::testing::Test {
protected:
    ExportTest()
    {
        testServices().clear();
        testServices().documents = folder.path();
        data.open();
    }

    void exportAs(const char *format, const QString &path, wms::DataSet *dataSet = nullptr)
    {
        testServices().saveAnswer = path;
        exporter.showFor(nullptr, dataSet ? dataSet : &data, QStringLiteral("ExportScanari"));
        const QString f = QString::fromUtf8(format);
        QRadioButton *choice = f == QLatin1String("csv")    ? exporter.form().RadioButtonCsv
                               : f == QLatin1String("json") ? exporter.form().RadioButtonJson
                                                            : exporter.form().RadioButtonXlsx;
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2)); // on its round indicator
        QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton);
    }

    QTemporaryDir folder;
    ScratchDatabase db;
    TdmCon dm{companySettings(db), testApplicationKey()};
    wms::ResultSet data{&dm.conTez, QString::fromUtf8(trickySql)};
    TwExportDataSet exporter{testServices()};
};
