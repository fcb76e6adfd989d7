// What the export writes: the rows a grid shows as CSV, JSON and xlsx, read
// back by other programs, and what a write that fails leaves.
#include "data/export/Export.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "tools/ExportFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <clocale>
#include <cstdio>
#include <optional>

using namespace wms;

namespace {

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
    if (!FileSizeLimit::available)
        GTEST_SKIP() << "no file-size limit here to fill the disk with";
    const QString target = folder.filePath(QStringLiteral("scans.csv"));
    exportAs("csv", target);
    const QByteArray before = readFile(target);
    ASSERT_FALSE(before.isEmpty());

    // Enough rows to pass the file-size limit set below: the write itself fails.
    ResultSet big(&dm.conTez, QStringLiteral("select i, repeat('x', 200) as t from generate_series(1, 20000) i"));
    big.open();
    testServices().saveAnswer = target;
    exporter.showFor(nullptr, &big, QStringLiteral("big"));
    {
        const FileSizeLimit diskFull(256 * 1024);
        QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton);
    }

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
    ASSERT_FALSE(before.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();

    struct Case {
        const char *sql;
        QString path;
        long long sizeLimit; // 0: none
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
        if (c.sizeLimit && !FileSizeLimit::available)
            continue; // no file-size limit here to fill the disk with
        testServices().clear();
        ResultSet rows(&dm.conTez, QString::fromUtf8(c.sql));
        rows.open();
        {
            std::optional<FileSizeLimit> diskFull;
            if (c.sizeLimit)
                diskFull.emplace(c.sizeLimit);
            exportAs("xlsx", c.path, &rows);
        }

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
