#include "data/Error.h"
#include "documents/u_mProcList.h"
#include "login/u_dmCon.h"
#include "support/TestDb.h"
#include "support/TestServices.h"
#include "ui/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

    // The page of goods-out note nr from a report module laid out by a
    // settings file with this text.
    QByteArray printWith(const char *ini, const char *nr)
    {
        const QString path = workDir.filePath(QStringLiteral("wWmsXQ.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ini) < 0)
            throw Error(QStringLiteral("cannot write %1").arg(path));
        file.close();
        TmProcList laidOut(dm, testServices(), Settings::load(path).report);
        if (!laidOut.printDocWMS_HTML(QDate(2024, 5, 10), QStringLiteral("AVZ_C"), QString::fromUtf8(nr)))
            return {};
        return readFile(TmProcList::pageFileName);
    }

    QTemporaryDir workDir;
    ScratchDatabase db{testFile(QStringLiteral("documents/picking_list.sql"))};
    TdmCon dm{companySettings(db)};
    TmProcList report{dm, testServices(), ReportSettings{}};
};

// The cells of the page's lines, in the page's order (not the totals row).
QList<QStringList> lines(const QByteArray &page)
{
    static const QRegularExpression line(QStringLiteral("<tr>((?:<td>.*?</td>){6})</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"));
    QList<QStringList> out;
    for (const auto &l : line.globalMatch(QString::fromUtf8(page))) {
        QStringList cells;
        for (const auto &c : cell.globalMatch(l.captured(1)))
            cells << c.captured(1);
        out << cells;
    }
    return out;
}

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
    const char *defaults[] = {"", "[report]\norder=articol\n"};
    for (const char *nr : {"77", "78", "300"}) {
        const QByteArray kept = readFile(QStringLiteral(WMSXQ_TESTS_DIR "/documents/picking_list_pages/AVZ_C_%1.html")
                                             .arg(QLatin1String(nr)));
        ASSERT_FALSE(kept.isEmpty());
        ASSERT_TRUE(print("AVZ_C", nr));
        EXPECT_EQ(readFile(TmProcList::pageFileName).toStdString(), kept.toStdString()) << nr;
        for (const char *ini : defaults)
            EXPECT_EQ(printWith(ini, nr).toStdString(), kept.toStdString()) << nr << " with settings " << ini;
    }
}

TEST_F(PickingListTest, WalkingOrderGoesAlongTheShelvesNumbersAsNumbersNoShelfLast)
{
    const QByteArray page = printWith("[report]\norder=locatie\n", "300");
    QStringList walk;
    for (const QStringList &cells : lines(page))
        walk << cells[0] + QLatin1Char(' ') + cells[4] + QLatin1String(" @") + cells[5];
    // One shelf keeps the articles' order, and an article's lines theirs;
    // "A10, A3" sorts as text before A2, as a walk after A10.
    EXPECT_EQ(walk.join(QLatin1Char('|')).toStdString(),
              "0,2 Cafea @A2|1,5 Cafea @A2|3 Ceai @A2|2 Faina @A2|10 Zahar @A10|1 Miere @A10, A3|0,1 Ulei @B1|"
              "24 Bere @|0,3 Orez @");

    // Only the lines move: the heading, the totals row and the footer are the default page's.
    const QByteArray kept = readFile(QStringLiteral(WMSXQ_TESTS_DIR "/documents/picking_list_pages/AVZ_C_300.html"));
    static const QRegularExpression line(QStringLiteral("<tr>(<td>.*?</td>){6}</tr>"));
    EXPECT_EQ(QString::fromUtf8(page).remove(line).toStdString(), QString::fromUtf8(kept).remove(line).toStdString());
    auto sorted = [](QList<QStringList> l) {
        std::sort(l.begin(), l.end());
        return l;
    };
    EXPECT_EQ(sorted(lines(page)), sorted(lines(kept)));
}

TEST(NaturalCompare, NumbersInsideCompareAsNumbers)
{
    const std::pair<const char *, const char *> ascending[] = {
        {"A2", "A10"},   {"A9", "A10"},  {"A10", "B1"},   {"a2", "A10"}, {"A-2-9", "A-10-1"},
        {"A02", "A2"},   {"A1", "a1"},   {"A10", "A10, A3"},
        {"R99999999999999999999", "R100000000000000000000"}, // beyond any integer type
        {"F", "F1"},     {"1", "A"},
    };
    for (const auto &[a, b] : ascending) {
        EXPECT_LT(naturalCompare(QString::fromUtf8(a), QString::fromUtf8(b)), 0) << a << " < " << b;
        EXPECT_GT(naturalCompare(QString::fromUtf8(b), QString::fromUtf8(a)), 0) << b << " > " << a;
    }
    EXPECT_EQ(naturalCompare(u"B07", u"B07"), 0);
}

TEST(ReportSettings, AnUnknownValueStopsTheProgramNamingTheSetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wWmsXQ.ini"));
    for (const char *ini : {"[report]\norder=Locatie\n", "[report]\norder=shelf\n"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
        file.close();
        try {
            Settings::load(path);
            ADD_FAILURE() << "accepted " << ini;
        } catch (const Error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("report/"))) << e.what();
        }
    }
    EXPECT_EQ(Settings::load(dir.filePath(QStringLiteral("none.ini"))).report.order, ReportSettings::Order::Article);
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
