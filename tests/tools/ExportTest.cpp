#include "data/ResultSet.h"
#include "support/TestDb.h"
#include "support/TestServices.h"
#include "tools/u_wExportDataSet.h"
#include "ui/Settings.h"
#include "login/u_dmCon.h"
#include "ui_u_wExportDataSet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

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

class ExportTest : public ::testing::Test {
protected:
    ExportTest()
    {
        testServices().clear();
        testServices().documents = folder.path();
        data.open();
    }


    void exportAs(const char *format, const QString &path)
    {
        testServices().saveAnswer = path;
        exporter.showFor(&data, QStringLiteral("ExportScanari"));
        QRadioButton *choice = QString::fromUtf8(format) == QLatin1String("csv") ? exporter.form().RadioButtonCsv
                                                                                  : exporter.form().RadioButtonJson;
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2)); // on its round indicator
        QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton);
    }

    QTemporaryDir folder;
    ScratchDatabase db;
    TdmCon dm{companySettings(db)};
    ResultSet data{&dm.conTez, QString::fromUtf8(trickySql)};
    TwExportDataSet exporter{dm, testServices()};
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
    exporter.showFor(&big, QStringLiteral("big"));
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
