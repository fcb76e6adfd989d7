#include "config/Settings.h"
#include "data/dataset/Job.h"
#include "data/export/Export.h"
#include "data/pg/ResultSet.h"
#include "data/dataset/WholeFile.h"
#include "support/EventProbe.h"
#include "support/TempFolder.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_wExportDataSet.h"
#include "login/u_dmCon.h"
#include "ui_u_wExportDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

using namespace wms;

namespace {

const char *trickySql = R"(select * from (values
    (1, 'plain', 2.5::float8, true, date '2024-02-29', timestamp '2024-02-29 13:45:10.5', null::text),
    (2, 'comma, "quote"' || E'\n' || 'line', -0.1, false, null, null, ''),
    (3, 'Ăéß 漢字 Привет', 1e20, null, date '1999-12-31', timestamp '2000-01-01 00:00:00', 'x')
) as v(id, text, qty, flag, day, moment, maybe) order by id)";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Python's own csv and json modules read the file back; their view of it, as JSON.
QString readBackWithPython(const QString &path, const char *format)
{
    const QString script = QString::fromUtf8(format) == QLatin1String("csv")
                               ? QStringLiteral("import csv,json,sys\n"
                                                "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                                                "print(json.dumps(rows,ensure_ascii=False))")
                               : QStringLiteral("import json,sys\n"
                                                "print(json.dumps(json.load(open(sys.argv[1],encoding='utf-8')),ensure_ascii=False))");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// What openpyxl reads from a workbook (see read_xlsx.py), as compact JSON.
// Debian's own interpreter: the one that sees Debian's openpyxl, whatever
// else PATH offers.
QString readBackXlsx(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(WMSXQ_TESTS_DIR "/tools/read_xlsx.py"), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(QJsonDocument::fromJson(python.readAllStandardOutput()).toJson(QJsonDocument::Compact));
}

// Kinds and values at the edges of what a spreadsheet holds, texts that look
// like the file's own escapes or that no XML may hold; row 4 is filtered out.
const char *xlsxSql = R"(select * from (values
    (1, '0012', 'Țară ăâîșț ĂÂÎȘȚ', 2.5::float8, 9007199254740993::int8, true,
     date '2024-02-29', timestamp '2024-02-29 13:45:10.5', 'line' || E'\n' || ' <&> "q" '),
    (2, '', null, 'NaN', -9007199254740992, false,
     date '1900-01-01', timestamp '1900-03-01 00:00:00', repeat('ș', 32765) || '😀'),
    (3, null, '_x0041_x0042_ SKU_x0041' || chr(13) || chr(1) || U&'\FFFF', '-Infinity', null, null,
     date '1899-12-31', timestamp '1899-12-31 23:59:59.25', null),
    (4, 'hidden', null, 0, 0, true, null, null, null)
) as v(id, cod, "denumire ă", qty, big, flag, "dată", moment, note) order by id)";

// The whole process under another locale, the C library's and Qt's default,
// until the end of the scope.
class ProcessLocale {
public:
    explicit ProcessLocale(const char *name) : previous_(std::setlocale(LC_ALL, nullptr))
    {
        found_ = std::setlocale(LC_ALL, name) != nullptr;
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    ~ProcessLocale()
    {
        std::setlocale(LC_ALL, previous_.c_str());
        QLocale::setDefault(QLocale::system());
    }
    bool found() const { return found_; }

private:
    std::string previous_;
    bool found_ = false;
};

// Rows enough that a cancel finds them still being written.
QString manyRows(int rows)
{
    return QStringLiteral("select i as id, repeat('x', 50) as t, date '2024-05-01' + i % 300 as day "
                          "from generate_series(1, %1) i")
        .arg(rows);
}

// Waits for an export as the program's waiter would, with no window: runs
// meanwhile first, on the UI thread while the job writes, then waits for the
// job to end and keeps what it saw of it. The program's waiter is back at
// the end of the scope.
class ExportWaiter : public JobWaiter {
public:
    ExportWaiter() { jobs::setWaiter(this); }
    ~ExportWaiter() override { jobs::setWaiter(previous_); }

    void wait(Job &job) override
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

    std::function<void(Job &)> meanwhile;
    QString what;
    Job::Unit unit = Job::Unit::Bytes;
    Job::Status status = Job::Status::Connecting;
    qint64 progress = -1;

private:
    JobWaiter *previous_ = jobs::waiter();
};

// Waits as the program's waiter does when the user cancels: once the job has
// got as far as the test asks (or has ended), cancels it and returns at once,
// keeping what it saw of it at that moment.
class CancellingWaiter : public JobWaiter {
public:
    explicit CancellingWaiter(std::function<bool(const Job &)> when) : when_(std::move(when)) { jobs::setWaiter(this); }
    ~CancellingWaiter() override { jobs::setWaiter(previous_); }

    void wait(Job &job) override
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

    std::function<void(Job &)> meanwhile; // after what it saw, before the cancel
    qint64 progress = -1;
    bool cancellable = false;

private:
    std::function<bool(const Job &)> when_;
    JobWaiter *previous_ = jobs::waiter();
};

class ExportTest : public ::testing::Test {
protected:
    ExportTest()
    {
        testServices().clear();
        testServices().documents = folder.path();
        data.open();
    }


    void exportAs(const char *format, const QString &path, DataSet *dataSet = nullptr)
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
    ResultSet data{&dm.conTez, QString::fromUtf8(trickySql)};
    TwExportDataSet exporter{testServices()};
};

} // namespace

TEST_F(ExportTest, CsvAndJsonReadBackAsTheyWereInTheResultSet)
{
    const QString csv = folder.filePath(QStringLiteral("scans.txt")); // the radio button decides, not the name
    exportAs("csv", csv);
    EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
    EXPECT_EQ(testServices().proposedPaths.value(0),
              QDir::toNativeSeparators(folder.path() + QStringLiteral("/ExportScanari.csv")));
    EXPECT_EQ(testServices().filters.value(0), QStringLiteral("*.csv"));
    EXPECT_EQ(readBackWithPython(csv, "csv"),
              QString::fromUtf8(
                  R"([["id", "text", "qty", "flag", "day", "moment", "maybe"], )"
                  R"(["1", "plain", "2.5", "true", "2024-02-29", "2024-02-29T13:45:10.500000", ""], )"
                  R"(["2", "comma, \"quote\"\nline", "-0.1", "false", "", "", ""], )"
                  R"(["3", "Ăéß 漢字 Привет", "1e+20", "", "1999-12-31", "2000-01-01T00:00:00", "x"]])"));
    // No value and an empty text differ in the file itself.
    EXPECT_TRUE(readFile(csv).contains("false,,,\"\"\r\n"));

    const QString json = folder.filePath(QStringLiteral("scans.json"));
    exportAs("json", json);
    EXPECT_EQ(testServices().filters.value(1), QStringLiteral("*.json"));
    EXPECT_EQ(readBackWithPython(json, "json"),
              QString::fromUtf8(
                  R"([{"id": 1, "text": "plain", "qty": 2.5, "flag": true, "day": "2024-02-29", )"
                  R"("moment": "2024-02-29T13:45:10.500000", "maybe": null}, )"
                  R"({"id": 2, "text": "comma, \"quote\"\nline", "qty": -0.1, "flag": false, "day": null, )"
                  R"("moment": null, "maybe": ""}, )"
                  R"({"id": 3, "text": "Ăéß 漢字 Привет", "qty": 1e+20, "flag": null, "day": "1999-12-31", )"
                  R"("moment": "2000-01-01T00:00:00", "maybe": "x"}])"));
    EXPECT_FALSE(readFile(json).startsWith("\xEF\xBB\xBF"));
}

TEST_F(ExportTest, OnlyTheRowsThatPassTheFilter)
{
    data.setFilter(QStringLiteral("flag = False or text like 'ă%'"));
    data.setFilterCaseInsensitive(true);
    data.setFiltered(true);
    const QString csv = folder.filePath(QStringLiteral("f.csv"));
    exportAs("csv", csv);
    const QByteArray bytes = readFile(csv);
    EXPECT_EQ(bytes.count("\r\n"), 3); // header, row 2 (its inner line break is a bare LF), row 3
    EXPECT_TRUE(bytes.startsWith("id,text,qty,flag,day,moment,maybe\r\n2,"));
}

TEST_F(ExportTest, ClosedResultSetCancelAndNoNameGiven)
{
    data.close();
    exportAs("csv", folder.filePath(QStringLiteral("closed.csv")));
    EXPECT_EQ(testServices().proposedPaths.size(), 1); // the dialog came first
    EXPECT_EQ(testServices().errors, QStringList{QStringLiteral("DataSet inactiv.")});
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("closed.csv"))));
    EXPECT_TRUE(testServices().messages.isEmpty());

    data.open();
    testServices().saveAnswer.reset(); // the user cancels
    exporter.pFileName.clear();
    QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton);
    EXPECT_EQ(testServices().proposedPaths.value(1),
              QDir::toNativeSeparators(folder.path() + QStringLiteral("/exportDate.csv")));
    EXPECT_EQ(exporter.pFileName, QStringLiteral("exportDate"));
    EXPECT_TRUE(testServices().messages.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(ExportTest, UnwritableLocationIsAnErrorNotASuccess)
{
    for (const QString &path : {folder.filePath(QStringLiteral("no/such/folder/x.csv")), QStringLiteral("/proc/x.csv")}) {
        testServices().clear();
        exportAs("csv", path);
        EXPECT_EQ(testServices().errors.size(), 1) << path.toStdString();
        EXPECT_TRUE(testServices().messages.isEmpty());
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(ExportTest, FailedWriteLeavesThePreviousFileIntact)
{
    const QString target = folder.filePath(QStringLiteral("scans.csv"));
    exportAs("csv", target);
    const QByteArray before = readFile(target);
    ASSERT_FALSE(before.isEmpty());

    // Enough rows to pass the file-size limit set below: the write itself fails.
    ResultSet big(&dm.conTez, QStringLiteral("select i, repeat('x', 200) as t from generate_series(1, 20000) i"));
    big.open();
    testServices().saveAnswer = target;
    exporter.showFor(nullptr, &big, QStringLiteral("big"));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(testServices().errors.size(), 1);
    EXPECT_TRUE(testServices().errors[0].contains(QLatin1String("scans.csv"))) << testServices().errors[0].toStdString();
    EXPECT_EQ(testServices().messages.size(), 1); // only the first export's
    EXPECT_EQ(readFile(target), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("scans.csv")});
}

TEST_F(ExportTest, XlsxReadsBackWithTheKindsOfTheResultSet)
{
    ResultSet edges(&dm.conTez, QString::fromUtf8(xlsxSql));
    edges.open();
    edges.setFilter(QStringLiteral("id < 4"));
    edges.setFiltered(true);
    const QString path = folder.filePath(QStringLiteral("scans.xlsx"));
    exportAs("xlsx", path, &edges);
    EXPECT_EQ(testServices().errors, QStringList());
    EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
    EXPECT_EQ(testServices().proposedPaths.value(0),
              QDir::toNativeSeparators(folder.path() + QStringLiteral("/ExportScanari.xlsx")));
    EXPECT_EQ(testServices().filters.value(0), QStringLiteral("*.xlsx"));

    // The longest text a cell holds, 32,767 UTF-16 units (the emoji takes two),
    // compared whole and then shown as LONGEST.
    const QString longest = QString(32765, QChar(u'ș')) + QString::fromUtf8("😀");
    EXPECT_EQ(readBackXlsx(path).replace(longest, QStringLiteral("LONGEST")).toStdString(),
              R"({"bold":[true,true,true,true,true,true,true,true,true],"filter":"A1:I4","frozen":"A2","rows":[)"
              R"([["s","id"],["s","cod"],["s","denumire ă"],["s","qty"],["s","big"],["s","flag"],["s","dată"],)"
              R"(["s","moment"],["s","note"]],)"
              R"([["n",1],["s","0012"],["s","Țară ăâîșț ĂÂÎȘȚ"],["n",2.5],["s","9007199254740993"],["b",true],)"
              R"(["d","2024-02-29T00:00:00","dd.mm.yyyy"],["d","2024-02-29T13:45:10.500000","dd.mm.yyyy hh:mm:ss"],)"
              R"(["s","line\n <&> \"q\" "]],)"
              R"([["n",2],null,null,["s","NaN"],["n",-9007199254740992],["b",false],)"
              R"(["d","1900-01-01T00:00:00","dd.mm.yyyy"],["d","1900-03-01T00:00:00","dd.mm.yyyy hh:mm:ss"],["s","LONGEST"]],)"
              R"([["n",3],null,["s","_x0041_x0042_ SKU_x0041\r\u0001)" "\uFFFF" R"("],["s","-Infinity"],null,null,["s","1899-12-31"],["s","1899-12-31T23:59:59.250000"],null]],)"
              R"("sheets":["Sheet1"]})");
}

TEST_F(ExportTest, XlsxHoldsTheSameValuesUnderEveryLocale)
{
    ResultSet values(&dm.conTez, QStringLiteral("select 0.5::float8 as half, 1234567.5::float8 as more, "
                                                "date '2024-02-29' as day, timestamp '2024-02-29 13:45:10' as moment, "
                                                "true as flag, null::float8 as nothing"));
    values.open();
    // A decimal comma and day-first dates, then a decimal point and month-first dates.
    for (const auto &[name, half] : {std::pair{"ro_RO.UTF-8", "0,5"}, {"en_US.UTF-8", "0.5"}}) {
        SCOPED_TRACE(name);
        const ProcessLocale locale(name);
        ASSERT_TRUE(locale.found()) << "scripts/setup generates it";
        char printed[8];
        std::snprintf(printed, sizeof printed, "%g", 0.5);
        ASSERT_STREQ(printed, half); // the C library prints in it now

        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".xlsx"));
        exportAs("xlsx", path, &values);
        EXPECT_EQ(readBackXlsx(path).toStdString(),
                  R"({"bold":[true,true,true,true,true,true],"filter":"A1:F2","frozen":"A2","rows":[)"
                  R"([["s","half"],["s","more"],["s","day"],["s","moment"],["s","flag"],["s","nothing"]],)"
                  R"([["n",0.5],["n",1234567.5],["d","2024-02-29T00:00:00","dd.mm.yyyy"],)"
                  R"(["d","2024-02-29T13:45:10","dd.mm.yyyy hh:mm:ss"],["b",true],null]],"sheets":["Sheet1"]})");
    }
}

TEST_F(ExportTest, FailedXlsxLeavesNoFileNoScratchAndTheEarlierFileIntact)
{
    // The exporter's scratch goes to the temporary folder: one of the test's own.
    QTemporaryDir scratchRoot;
    const TmpDir tmpDir(scratchRoot.path());

    const QString target = folder.filePath(QStringLiteral("scans.xlsx"));
    exportAs("xlsx", target);
    const QByteArray before = readFile(target);
    ASSERT_FALSE(before.isEmpty());

    struct Case {
        const char *sql;
        QString path;
        rlim_t sizeLimit; // 0: none
        const char *why;
    };
    const Case cases[] = {
        {"select 1 as id", folder.filePath(QStringLiteral("no/such/folder/scans.xlsx")), 0, ""},
        {"select 1 as id, repeat('ș', 32766) || '😀' as note", target, 0,
         "the text of field note in row 1 is longer than the 32767 characters a cell holds"},
        {"select i from generate_series(1, 1048576) i", target, 0, "1048576 rows, more than the 1048575 a sheet holds"},
        // A disk that fills while the workbook is built: its scratch files fail, the compressed result would fit.
        {"select i, repeat('x', 200) as t from generate_series(1, 20000) i", target, 256 * 1024, "sheet1.xml is cut short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        testServices().clear();
        ResultSet rows(&dm.conTez, QString::fromUtf8(c.sql));
        rows.open();
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.sizeLimit) {
            rlimit small = old;
            small.rlim_cur = c.sizeLimit;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        exportAs("xlsx", c.path, &rows);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        ASSERT_EQ(testServices().errors.size(), 1);
        const QString &error = testServices().errors[0];
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write ") + c.path + QStringLiteral(": "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
        EXPECT_TRUE(testServices().messages.isEmpty());
        EXPECT_EQ(readFile(target), before);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("scans.xlsx")});
        EXPECT_EQ(QDir(scratchRoot.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

// The export writes the rows as the grid showed them at the click (filter and
// sort applied), on a worker: the data set's rows replaced meanwhile, as a
// live refresh does (here: closed), change nothing in the file. A filter that
// leaves most rows and one that leaves a few (copied row by row) write what
// the data set itself shows, every kind and no value alike. Each row written
// counts as the job's progress.
TEST_F(ExportTest, TheRowsShownAtTheClickAreWrittenWhateverTheDataSetDoesMeanwhile)
{
    ResultSet big(&dm.conTez, QStringLiteral("select i as id, case when i % 5 <> 0 then 'r' || i end as text, "
                                             "i / 7.0 as qty, i % 3 = 0 as flag, i::int8 * 1000003 as big, "
                                             "case when i % 4 <> 0 then date '2024-01-01' + i % 300 end as day, "
                                             "timestamp '2024-01-01 08:00' + i * interval '1.5 s' as moment "
                                             "from generate_series(1, 50000) i"));
    struct Case {
        const char *filter;
        int rows;
        const char *csvStart;
    };
    const Case cases[] = {
        {"id > 100", 49900, "id,text,qty,flag,big,day,moment\r\n50000,,"},
        {"id <= 1000", 1000, "id,text,qty,flag,big,day,moment\r\n1000,,142.857142857"},
    };
    for (const Case &c : cases) {
        for (const char *format : {"csv", "json"}) {
            SCOPED_TRACE(std::string(c.filter) + " " + format);
            const bool csv = QString::fromUtf8(format) == QLatin1String("csv");
            big.setFilter(QString::fromUtf8(c.filter));
            big.setFiltered(true);
            big.open();
            big.sortBy(0, Qt::DescendingOrder);
            ASSERT_EQ(big.recordCount(), c.rows);
            const QString expected = folder.filePath(QStringLiteral("expected.") + QString::fromUtf8(format));
            csv ? writeCsv(big, expected) : writeJson(big, expected); // from the data set itself, on this thread
            const QByteArray bytes = readFile(expected);
            ASSERT_TRUE(!csv || bytes.startsWith(c.csvStart)) << bytes.left(80).toStdString();

            testServices().clear();
            ExportWaiter waiter;
            waiter.meanwhile = [&big](Job &) { big.close(); };
            const QString path = folder.filePath(QStringLiteral("shown.") + QString::fromUtf8(format));
            exportAs(format, path, &big);
            EXPECT_EQ(testServices().errors, QStringList());
            EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
            EXPECT_FALSE(big.isOpen());
            EXPECT_EQ(readFile(path), bytes);
            EXPECT_EQ(waiter.what, QFileInfo(path).fileName());
            EXPECT_EQ(waiter.unit, Job::Unit::RowsWritten);
            EXPECT_EQ(waiter.status, Job::Status::Done);
            EXPECT_EQ(waiter.progress, c.rows);
        }
    }
}

// Cancelled while the rows are written: no message, no error, the earlier
// file as it was, nothing left beside it nor in the temporary folder, nor
// held open; and the next export is written.
TEST_F(ExportTest, ACancelledExportWritesNothingAndTheNextOneIsWritten)
{
    QTemporaryDir scratchRoot;
    const TmpDir tmpDir(scratchRoot.path());
    // Enough rows that the cancel, which comes as the wait starts, finds them still being written.
    constexpr int rows = 200000;
    ResultSet big(&dm.conTez, manyRows(rows));
    big.open();
    for (const char *format : {"csv", "json", "xlsx"}) {
        SCOPED_TRACE(format);
        const QString target = folder.filePath(QStringLiteral("cancelled.") + QString::fromUtf8(format));
        testServices().clear();
        exportAs(format, target);
        const QByteArray before = readFile(target);
        ASSERT_FALSE(before.isEmpty());
        const QStringList files = entries(folder.path());

        testServices().clear();
        const QStringList openFiles = entries(QStringLiteral("/proc/self/fd"));
        {
            ExportWaiter waiter;
            waiter.meanwhile = [](Job &job) { job.cancel(); };
            exportAs(format, target, &big);
            EXPECT_EQ(waiter.status, Job::Status::Cancelled);
            EXPECT_LT(waiter.progress, rows);
        }
        EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(testServices().messages.isEmpty());
        EXPECT_EQ(readFile(target), before);
        EXPECT_EQ(entries(folder.path()), files);
        EXPECT_EQ(entries(scratchRoot.path()), QStringList());
        EXPECT_EQ(entries(QStringLiteral("/proc/self/fd")), openFiles); // no scratch file held open either

        testServices().clear();
        exportAs(format, target, &big);
        EXPECT_EQ(testServices().errors, QStringList());
        EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
        EXPECT_GT(readFile(target).size(), before.size() * 10);
        EXPECT_EQ(entries(folder.path()), files);
        EXPECT_EQ(entries(scratchRoot.path()), QStringList());
    }
}

// A cancel that comes while the rows are written, or while the workbook is
// zipped, writes nothing; one that comes once the file has begun to be put in
// place comes too late: the export waits for it, as for a write, and says it
// was written. Either way the file is whole or the earlier one, and nothing
// is left beside it or in the temporary folder once no job runs.
TEST_F(ExportTest, ACancelStopsTheExportOrComesTooLateAndItIsWritten)
{
    QTemporaryDir scratchRoot;
    const TmpDir tmpDir(scratchRoot.path());
    constexpr int rows = 200000; // not a multiple of the 4096 rows told at a time
    ResultSet big(&dm.conTez, manyRows(rows));
    big.open();
    enum At { Rows, Zip, Commit };
    const char *const stage[] = {"rows", "zip", "commit"};
    struct Case {
        const char *format;
        At at;
    };
    const Case cases[] = {{"csv", Rows},  {"csv", Commit},  {"json", Rows},  {"json", Commit},
                          {"xlsx", Rows}, {"xlsx", Zip}, {"xlsx", Commit}};
    for (const Case &c : cases) {
        const bool xlsx = QString::fromUtf8(c.format) == QLatin1String("xlsx");
        SCOPED_TRACE(std::string(c.format) + " " + stage[c.at]);
        const QString target = folder.filePath(QStringLiteral("target.") + QString::fromUtf8(c.format));
        writeWholeFile(target, "earlier");
        const QStringList files = entries(folder.path());
        const QStringList openFiles = entries(QStringLiteral("/proc/self/fd"));
        testServices().clear();
        const bool cancelled = c.at != Commit;
        {
            CancellingWaiter waiter([&c, xlsx](const Job &job) {
                switch (c.at) {
                case Rows: return job.progress() > 0;
                case Zip: return job.progress() == rows; // all told before the zip
                case Commit: // CSV and JSON tell their last rows as the commit begins
                    return !job.isCancellable() || (!xlsx && job.progress() == rows);
                }
                return true;
            });
            exportAs(c.format, target, &big);
            if (c.at == Rows) {
                EXPECT_LT(waiter.progress, rows);
            }
            EXPECT_EQ(waiter.cancellable, cancelled);
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return jobs::running() == 0; }, 60000));
        EXPECT_EQ(testServices().errors, QStringList());
        if (cancelled) {
            EXPECT_EQ(testServices().messages, QStringList());
            EXPECT_EQ(readFile(target), "earlier");
        } else {
            EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
            EXPECT_GT(readFile(target).size(), 100000);
        }
        EXPECT_EQ(entries(folder.path()), files);
        EXPECT_EQ(entries(scratchRoot.path()), QStringList());
        EXPECT_EQ(entries(QStringLiteral("/proc/self/fd")), openFiles);
        QFile::remove(target);
    }
}

// The program quitting while an xlsx is zipped, longer than the quit waits
// for: the program ends without it (by _Exit, see ui/WmsApplication), and
// nothing the export made on its way is left, neither its scratch folder nor
// anything beside the target. The worker, which runs on here, finds its
// scratch gone and ends without writing.
TEST_F(ExportTest, QuittingWhileAWorkbookIsZippedLeavesNothingBehind)
{
    QTemporaryDir scratchRoot;
    const TmpDir tmpDir(scratchRoot.path());
    constexpr int rows = 200000;
    ResultSet big(&dm.conTez, manyRows(rows));
    big.open();
    const QString target = folder.filePath(QStringLiteral("target.xlsx"));
    writeWholeFile(target, "earlier");
    bool ended = true;
    QStringList scratchLeft, beside;
    {
        CancellingWaiter waiter([](const Job &job) { return job.progress() == rows; });
        waiter.meanwhile = [&](Job &) {
            ended = jobs::shutdown(std::chrono::milliseconds(50));
            scratchLeft = entries(scratchRoot.path());
            beside = entries(folder.path());
        };
        exportAs("xlsx", target, &big);
    }
    EXPECT_FALSE(ended) << "the zip took less than the deadline: nothing was left to clean";
    EXPECT_EQ(scratchLeft, QStringList());
    EXPECT_EQ(beside, QStringList{QStringLiteral("target.xlsx")});
    ASSERT_TRUE(QTest::qWaitFor([] { return jobs::running() == 0; }, 60000));
    EXPECT_EQ(testServices().messages, QStringList());
    EXPECT_EQ(readFile(target), "earlier");
    EXPECT_EQ(entries(scratchRoot.path()), QStringList());
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("target.xlsx")});
}

// The program's wait for an export whose file is being put in place: a Cancel
// that comes a moment too late (the job has just begun to commit) hides the
// window no longer than an instant; it shows again, with no Cancel and deaf to
// Esc and its close box, until the file is done, and the wait ends as the job
// does, not cancelled.
TEST(ExportWait, ACancelThatComesTooLateLeavesTheWindowWithoutCancelUntilDone)
{
    std::atomic<bool> commit{false}, finish{false};
    Job job(
        QStringLiteral("late.csv"),
        [&](JobState &state) {
            state.setRunning();
            while (!commit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state.beginCommit();
            while (!finish)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        Job::Unit::RowsWritten);
    // Should the wait end with the job still running, nothing else would end it.
    std::thread watchdog([&finish] {
        for (int i = 0; i < 1000 && !finish; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        finish = true;
    });
    bool offered = false, offeredAgain = true, stayed = false;
    std::unique_ptr<QTimer> again;
    const auto tooLate = once([] { return visibleProgressWindow() != nullptr; }, [&] {
        auto *button = visibleProgressWindow()->findChild<QPushButton *>();
        offered = button != nullptr;
        commit = true;
        while (job.isCancellable())
            std::this_thread::yield();
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        again = once([] { return visibleProgressWindow() != nullptr; }, [&] {
            QProgressDialog *window = visibleProgressWindow();
            offeredAgain = window->findChild<QPushButton *>() != nullptr;
            QTest::keyClick(window, Qt::Key_Escape);
            window->close();
            stayed = visibleProgressWindow() == window;
            finish = true;
        });
    });
    EXPECT_NO_THROW(job.run());
    watchdog.join();
    EXPECT_TRUE(offered);
    EXPECT_FALSE(offeredAgain);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(job.status(), Job::Status::Done);
    EXPECT_EQ(visibleProgressWindow(), nullptr);
}
