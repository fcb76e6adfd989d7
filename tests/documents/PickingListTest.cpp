#include "data/Error.h"
#include "documents/u_mProcList.h"
#include "login/u_dmCon.h"
#include "support/TestDb.h"
#include "support/TestServices.h"
#include "ui/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wms;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PickingListTest : public ::testing::Test {
protected:
    PickingListTest()
    {
        QDir::setCurrent(workDir.path());
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania)); // dd.MM.yyyy, decimal comma
    }
    ~PickingListTest() override { QLocale::setDefault(QLocale::system()); }


    bool print(const char *tip, const char *nr)
    {
        return report.printDocWMS_HTML(QDate(2024, 5, 10), QString::fromUtf8(tip), QString::fromUtf8(nr));
    }

    QTemporaryDir workDir;
    ScratchDatabase db{testFile(QStringLiteral("documents/picking_list.sql"))};
    TdmCon dm{companySettings(db)};
    TmProcList report{dm, testServices()};
};

const char *head =
    "<!DOCTYPE html><html><head><style>@media print {  footer {    position: fixed;    bottom: 0;  }}table  "
    "{font-family: arial, sans-serif; border-collapse: collapse; width: 100%;}td, th {border: 1px solid #dddddd;  "
    "text-align: left;  padding: 8px;}tr:nth-child(even) {background-color: #dddddd;}</style></head><body><h2>";

} // namespace

TEST_F(PickingListTest, PageHoldsThePiecesInOrderWithTotalsAndEscapedValues)
{
    ASSERT_TRUE(print("AVZ_C", "77"));
    const std::string expected =
        std::string(head)
        + "AVZ_C numar 77 din 10.05.2024<br>Bistro &lt;b&gt;&quot;Ana&quot; &amp; Co&#39;s&lt;/b&gt;<br></h2>"
          "<table><tr><th>Cant</th><th>CodBare</th><th>CodA</th><th>Prd</th><th>Articol</th><th>LocMag</th></tr>"
          "<tr><td>2</td><td>111</td><td>A1</td><td>PRD1</td><td>Apa</td><td>A-01, A-02</td></tr>"
          "<tr><td>3</td><td>222</td><td>L1</td><td>PRD1</td><td>Lapte</td><td>F-1</td></tr>"
          "<tr><td>2,5</td><td></td><td></td><td></td><td>Malai vrac</td><td></td></tr>"
          "<tr><td>7,5</td><td></td><td></td><td></td><td></td><td>Total</td>"
          "</table><footer>AVZ_C, numar 77, din 10.05.2024</footer></body></html>";
    const QByteArray page = readFile(TmProcList::pageFileName);
    EXPECT_EQ(page.toStdString(), expected);
    EXPECT_FALSE(page.startsWith("\xEF\xBB\xBF")); // no byte-order mark

    // An article on two lines gives two rows by line number; no quantity counts as 0.
    ASSERT_TRUE(print("AVZ_C", "78"));
    const QByteArray second = readFile(TmProcList::pageFileName);
    EXPECT_TRUE(second.contains("<tr><td>0</td><td>111</td>")) << second.toStdString();
    EXPECT_LT(second.indexOf("<tr><td>0</td>"), second.indexOf("<tr><td>1</td>"));
    EXPECT_TRUE(second.contains("<tr><td>1</td><td></td><td></td><td></td><td></td><td>Total</td>"));
    EXPECT_TRUE(second.contains("Client<br>Depozit</h2>"));
    EXPECT_FALSE(second.contains("Bistro")); // the second print replaced the first
}

// The pages as the program wrote them before the page had options, kept
// byte for byte: what a default installation prints must never change.
TEST_F(PickingListTest, DefaultPagesAreTheKeptOnesByteForByte)
{
    for (const char *nr : {"77", "78", "300"}) {
        SCOPED_TRACE(nr);
        ASSERT_TRUE(print("AVZ_C", nr));
        const QByteArray kept = readFile(QStringLiteral(WMSXQ_TESTS_DIR "/documents/picking_list_pages/AVZ_C_%1.html")
                                             .arg(QLatin1String(nr)));
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(readFile(TmProcList::pageFileName).toStdString(), kept.toStdString());
    }
}

TEST_F(PickingListTest, NothingStockableWritesNoPageAndKeepsTheOldOne)
{
    ASSERT_TRUE(print("AVZ_C", "77"));
    const QByteArray before = readFile(TmProcList::pageFileName);
    EXPECT_FALSE(print("BT", "5"));
    EXPECT_EQ(readFile(TmProcList::pageFileName), before);
}

TEST_F(PickingListTest, UnwritableFolderIsAnErrorAndLeavesNoFile)
{
    QFile::setPermissions(workDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool rootCanWriteAnyway = QFile(workDir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (!rootCanWriteAnyway) {
        EXPECT_THROW(print("AVZ_C", "77"), Error);
        EXPECT_FALSE(QFile::exists(TmProcList::pageFileName));
    }
    QFile::setPermissions(workDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // As root the folder stays writable; a name that is a folder fails the same way.
    QFile::remove(workDir.filePath(QStringLiteral("probe")));
    QDir(workDir.path()).mkdir(TmProcList::pageFileName);
    EXPECT_THROW(print("AVZ_C", "77"), Error);
    EXPECT_TRUE(QFileInfo(TmProcList::pageFileName).isDir());
}

TEST_F(PickingListTest, BrowserPrintsTheFooterOnEveryPageAndTheTotalsOnce)
{
    ASSERT_TRUE(print("AVZ_C", "200"));
    QTemporaryDir profile;
    const QString pdf = workDir.filePath(QStringLiteral("page.pdf"));
    QProcess chromium;
    chromium.start(QStringLiteral("chromium"),
                   {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--user-data-dir=" + profile.path(), "--no-pdf-header-footer", "--print-to-pdf=" + pdf,
                    QUrl::fromLocalFile(workDir.filePath(TmProcList::pageFileName)).toString()});
    ASSERT_TRUE(chromium.waitForFinished(120000)) << "chromium did not finish";
    ASSERT_TRUE(QFile::exists(pdf)) << chromium.readAllStandardError().toStdString();

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList pages = content.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3) << content.toStdString();
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(QLatin1String("AVZ_C, numar 200, din 10.05.2024"))) << page.toStdString();
    EXPECT_EQ(content.count(QLatin1String("Total")), 1);
    EXPECT_TRUE(content.contains(QLatin1String("Articol 200")));
}
