/*
 * Checks the HTML picking page that TmProcList writes for a document: the exact bytes of default
 * pages, walking order by shelf, barcodes, escaping, and what happens when there is nothing to
 * print or the file cannot be written. The fixture loads picking_list.sql into a scratch database,
 * makes a temporary folder the current directory, and sets the Romanian locale so that dates print
 * as dd.MM.yyyy and quantities with a decimal comma. Some tests print the page to PDF with
 * headless Chromium and read it back with pdftotext, pdftoppm and zbarimg, so those programs must
 * be installed. Free-standing tests cover naturalCompare and parsing of the report settings.
 */
#include "config/Settings.h"
#include "data/table/Error.h"
#include "documents/HtmlText.h"
#include "documents/u_mProcList.h"
#include "login/u_dmCon.h"
#include "rules/ShelfOrder.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// An unreadable or missing file gives an empty array, which the tests treat as having no page.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a program writes to its standard output; an error when it fails.
QByteArray output(const QString &program, const QStringList &args, QList<int> fine = {0})
{
    // Waits up to two minutes. A timeout, a crash or an exit code outside fine throws Error
    // carrying the program's standard error; by default only 0 is accepted.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || !fine.contains(p.exitCode()))
        throw Error(program + QLatin1String(" failed: ") + QString::fromUtf8(p.readAllStandardError()));
    return p.readAllStandardOutput();
}

class PickingListTest : public ::testing::Test {
protected:
    PickingListTest()
    {
        // The page is written by relative name, so each test's page lands in its own temporary
        // folder.
        QDir::setCurrent(workDir.path());
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania)); // dd.MM.yyyy, decimal comma
    }
    // Restores the system locale so the Romanian default does not carry into later tests in the
    // same process.
    ~PickingListTest() override { QLocale::setDefault(QLocale::system()); }


    // Every printed document is dated 10 May 2024. The result is printDocWMS_HTML's, which is
    // false when there is nothing to print.
    bool print(const char *tip, const char *nr)
    {
        return report.printDocWMS_HTML(QDate(2024, 5, 10), QString::fromUtf8(tip), QString::fromUtf8(nr));
    }

    // The page of goods-out note nr from a report module laid out by a
    // settings file with this text.
    QByteArray printWith(const char *ini, const char *nr)
    {
        // Writes the settings text to wWmsXQ.ini, loads it through Settings::load and builds a
        // separate TmProcList from its report section, so option parsing is exercised too. The
        // document type is always AVZ_C, and an empty array means nothing was printed.
        const QString path = workDir.filePath(QStringLiteral("wWmsXQ.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ini) < 0)
            throw Error(QStringLiteral("cannot write %1").arg(path));
        file.close();
        TmProcList laidOut(dm, Settings::load(path).report);
        if (!laidOut.printDocWMS_HTML(QDate(2024, 5, 10), QStringLiteral("AVZ_C"), QString::fromUtf8(nr)))
            return {};
        return readFile(TmProcList::pageFileName);
    }

    // The page in the working folder printed to PDF by headless Chromium.
    QString printedPdf()
    {
        // Any earlier PDF is removed first, so the existence check proves that this run wrote it.
        const QString pdf = workDir.filePath(QStringLiteral("page.pdf"));
        QFile::remove(pdf);
        // A fresh profile folder is used for each run. The flags keep Chromium offline and drop
        // the header and footer it would add, so only the page's own footer is printed.
        QTemporaryDir profile;
        const QByteArray log = output(
            QStringLiteral("chromium"),
            {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile.path(), "--no-pdf-header-footer", "--print-to-pdf=" + pdf,
             QUrl::fromLocalFile(workDir.filePath(TmProcList::pageFileName)).toString()});
        // Chromium can exit normally without writing a PDF; its output then goes into the error.
        if (!QFile::exists(pdf))
            throw Error(QStringLiteral("chromium wrote no PDF: ") + QString::fromUtf8(log));
        return pdf;
    }

    QTemporaryDir workDir;
    // Members are built in declaration order: the folder, the database, the connection from the
    // company settings, then a report with default settings.
    ScratchDatabase db{testFile(QStringLiteral("documents/picking_list.sql"))};
    TdmCon dm{companySettings(db), testApplicationKey()};
    TmProcList report{dm, ReportSettings{}};
};

// The cells of the page's lines, in the page's order (not the totals row).
QList<QStringList> lines(const QByteArray &page)
{
    // Matches a row of exactly six td cells. The header row uses th, and the totals row has no
    // closing tr before the table ends, so neither matches.
    static const QRegularExpression line(QStringLiteral("<tr>((?:<td>.*?</td>){6})</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"));
    QList<QStringList> out;
    // The cells of each matched row are split out by the inner expression, in page order.
    for (const auto &l : line.globalMatch(QString::fromUtf8(page))) {
        QStringList cells;
        for (const auto &c : cell.globalMatch(l.captured(1)))
            cells << c.captured(1);
        out << cells;
    }
    return out;
}

// The fixed start of every page, up to the heading's h2. The print media rule fixes the footer to
// the bottom, which is what repeats it on every printed page.
const char *head =
    "<!DOCTYPE html><html><head><style>@media print {  footer {    position: fixed;    bottom: 0;  }}table  "
    "{font-family: arial, sans-serif; border-collapse: collapse; width: 100%;}td, th {border: 1px solid #dddddd;  "
    "text-align: left;  padding: 8px;}tr:nth-child(even) {background-color: #dddddd;}</style></head><body><h2>";

} // namespace

TEST_F(PickingListTest, PageHoldsThePiecesInOrderWithTotalsAndEscapedValues)
{
    // Document 77's partner name contains HTML special characters, which must all come out escaped
    // in the heading.
    ASSERT_TRUE(print("AVZ_C", "77"));
    // By default lines follow article order. The third line has only a quantity and an article
    // name, and the totals row sums 2 + 3 + 2,5 = 7,5 with a decimal comma.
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
    // Both lines belong to the same article and must follow line-number order: the line with 0
    // before the line with 1.
    EXPECT_LT(second.indexOf("<tr><td>0</td>"), second.indexOf("<tr><td>1</td>"));
    EXPECT_TRUE(second.contains("<tr><td>1</td><td></td><td></td><td></td><td></td><td>Total</td>"));
    EXPECT_TRUE(second.contains("Client<br>Depozit</h2>"));
    EXPECT_FALSE(second.contains("Bistro")); // the second print replaced the first
}

// The pages as the program wrote them before the page had options, kept
// byte for byte: what a default installation prints must never change.
TEST_F(PickingListTest, DefaultPagesAreTheKeptOnesByteForByte)
{
    // Both an empty settings file and one that names the default values must give the kept page.
    const char *defaults[] = {"", "[report]\norder=articol\nbarcodes=false\n"};
    for (const char *nr : {"77", "78", "300"}) {
        // WMSXQ_TESTS_DIR is the tests' source folder, compiled in.
        const QByteArray kept = readFile(QStringLiteral(WMSXQ_TESTS_DIR "/documents/picking_list_pages/AVZ_C_%1.html")
                                             .arg(QLatin1String(nr)));
        ASSERT_FALSE(kept.isEmpty());
        ASSERT_TRUE(print("AVZ_C", nr));
        // Each number is printed three ways, with the default report and under each settings text,
        // and all three results must equal the kept file.
        EXPECT_EQ(readFile(TmProcList::pageFileName).toStdString(), kept.toStdString()) << nr;
        for (const char *ini : defaults)
            EXPECT_EQ(printWith(ini, nr).toStdString(), kept.toStdString()) << nr << " with settings " << ini;
    }
}

TEST_F(PickingListTest, WalkingOrderGoesAlongTheShelvesNumbersAsNumbersNoShelfLast)
{
    // Document 300 printed in walking order; each entry joins quantity, article and shelf text so
    // the whole walk compares at once.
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
    // Removing every six-cell line from both pages leaves the heading, the totals row and the
    // footer, which must be equal. The sorted line lists then show that the same lines are
    // present, only reordered.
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
    // Each pair is checked both ways. The pairs cover digit runs compared by value (A2 before
    // A10), leading zeros (A02 before A2), letters compared without case (a2 before A10) with case
    // breaking a tie (A1 before a1), a 21-digit run, a prefix before its extension, and digits
    // before letters.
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
    // Equal texts compare as 0.
    EXPECT_EQ(naturalCompare(u"B07", u"B07"), 0);
}

TEST(ReportSettings, AnUnknownValueStopsTheProgramNamingTheSetting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wWmsXQ.ini"));
    // Values are matched exactly: Locatie with a capital is refused like an unknown word, and
    // barcodes accepts neither yes nor on.
    for (const char *ini : {"[report]\norder=Locatie\n", "[report]\norder=shelf\n", "[report]\nbarcodes=yes\n",
                            "[report]\nbarcodes=on\n"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
        file.close();
        try {
            Settings::load(path);
            ADD_FAILURE() << "accepted " << ini;
        } catch (const Error &e) {
            // The error text must name the setting's report/ group.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("report/"))) << e.what();
        }
    }
    // A missing file is not an error: it gives the defaults, article order and no barcodes.
    const ReportSettings defaults = Settings::load(dir.filePath(QStringLiteral("none.ini"))).report;
    EXPECT_EQ(defaults.order, ReportSettings::Order::Article);
    EXPECT_FALSE(defaults.barcodes);
}

TEST_F(PickingListTest, NothingStockableWritesNoPageAndKeepsTheOldOne)
{
    ASSERT_TRUE(print("AVZ_C", "77"));
    const QByteArray before = readFile(TmProcList::pageFileName);
    // BT 5 has nothing stockable, so print returns false, and the page from 77 stays as it was,
    // byte for byte.
    EXPECT_FALSE(print("BT", "5"));
    EXPECT_EQ(readFile(TmProcList::pageFileName), before);
}

TEST_F(PickingListTest, UnwritableFolderIsAnErrorAndLeavesNoFile)
{
    // The folder is made read-only. If the probe file can still be created, the process can write
    // anyway, and the check is skipped.
    QFile::setPermissions(workDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool rootCanWriteAnyway = QFile(workDir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (!rootCanWriteAnyway) {
        EXPECT_THROW(print("AVZ_C", "77"), Error);
        EXPECT_FALSE(QFile::exists(TmProcList::pageFileName));
    }
    // Write access is restored so the probe can be removed and the folder can later be deleted.
    QFile::setPermissions(workDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // As root the folder stays writable; a name that is a folder fails the same way.
    QFile::remove(workDir.filePath(QStringLiteral("probe")));
    // A folder carrying the page's name makes the write fail for any user, and print must throw
    // while leaving the folder in place.
    QDir(workDir.path()).mkdir(TmProcList::pageFileName);
    EXPECT_THROW(print("AVZ_C", "77"), Error);
    EXPECT_TRUE(QFileInfo(TmProcList::pageFileName).isDir());
}

TEST_F(PickingListTest, BrowserPrintsTheFooterOnEveryPageAndTheTotalsOnce)
{
    // Document 200 has enough lines to fill at least three printed pages.
    ASSERT_TRUE(print("AVZ_C", "200"));
    const QString content = QString::fromUtf8(output(QStringLiteral("pdftotext"), {"-layout", printedPdf(), "-"}));
    // pdftotext separates pages with form feeds.
    const QStringList pages = content.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3) << content.toStdString();
    for (const QString &page : pages)
        EXPECT_TRUE(page.contains(QLatin1String("AVZ_C, numar 200, din 10.05.2024"))) << page.toStdString();
    // The totals row appears once, at the end, not on every page.
    EXPECT_EQ(content.count(QLatin1String("Total")), 1);
    EXPECT_TRUE(content.contains(QLatin1String("Articol 200")));
}

namespace {

struct Word {
    // Counted from 1, as pdftotext's page elements are met in order.
    int page; // from 1
    QRectF box; // in points
    QString text;
};

// The words of a PDF in reading order, with their boxes.
QList<Word> words(const QString &pdf)
{
    // pdftotext -bbox writes markup in which each word element carries xMin, yMin, xMax and yMax
    // attributes. Pages are counted by their page elements, so each word is tagged with the page
    // it was read on.
    QXmlStreamReader xml(output(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}));
    QList<Word> out;
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page"))
            ++page;
        if (xml.name() != QLatin1String("word"))
            continue;
        const auto a = xml.attributes();
        auto at = [&](const char *name) { return a.value(QLatin1String(name)).toDouble(); };
        const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
        out << Word{page, box, xml.readElementText()};
    }
    if (xml.hasError())
        throw Error(QStringLiteral("pdftotext -bbox: ") + xml.errorString());
    return out;
}

// What zbarimg reads in each image, as "TYPE:data" texts, image by image.
QList<QStringList> barcodesIn(const QStringList &images)
{
    // 4: no barcode in any of them
    QXmlStreamReader xml(output(QStringLiteral("zbarimg"), QStringList{"--xml", "--nodbus", "-q"} + images, {0, 4}));
    // Symbols are gathered per source href and returned in the order of the images asked for; an
    // image with no symbol gives an empty list.
    QHash<QString, QStringList> found;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.attributes().value(QLatin1String("href")).toString();
        else if (xml.name() == QLatin1String("symbol")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // Other child elements of a symbol are skipped until its data element, whose text is
            // the decoded content.
            while (xml.readNextStartElement() && xml.name() != QLatin1String("data"))
                xml.skipCurrentElement();
            found[source] << type + QLatin1Char(':') + xml.readElementText();
        }
    }
    if (xml.hasError())
        throw Error(QStringLiteral("zbarimg --xml: ") + xml.errorString());
    QList<QStringList> out;
    for (const QString &image : images)
        out << found.value(image);
    return out;
}

} // namespace

TEST_F(PickingListTest, PrintedBarcodesReadBackAsEveryLinesCodeInThePagesOrder)
{
    const QByteArray page = printWith("[report]\nbarcodes=true\norder=locatie\n", "300");
    // The lines in walking order: code, and how a reader reports its barcode
    // (none: no code, or one the library refuses, printed as text only).
    const std::pair<const char *, const char *> expected[] = {
        {"ABC-123", "CODE-128:ABC-123"},
        {"ABC-123", "CODE-128:ABC-123"},
        {"5941234000017", "CODE-128:5941234000017"}, // 13 digits with a wrong check digit
        {"5901234123457", "EAN-13:5901234123457"},
        {"4006381333931", "EAN-13:4006381333931"},
        {"m-7", "CODE-128:m-7"},
        {"", nullptr},
        {"A&B<1>\"'", "CODE-128:A&B<1>\"'"},
        {"Ț-12", nullptr},
    };
    // There must be one expected entry for each six-cell line.
    const QList<QStringList> cells = lines(page);
    ASSERT_EQ(cells.size(), std::size(expected));
    QStringList drawn;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The CodBare cell starts with the code as escaped text, and holds an svg only for codes
        // the reader is expected to decode.
        const QString code = QString::fromUtf8(expected[i].first), cell = cells[i][1];
        EXPECT_TRUE(cell.startsWith(htmlEscaped(code))) << cell.toStdString();
        EXPECT_EQ(cell.contains(QLatin1String("<svg")), expected[i].second != nullptr) << cell.toStdString();
        if (expected[i].second)
            drawn << QString::fromUtf8(expected[i].second);
    }
    // ABC-123 is drawn twice but counts once, matching how the whole-page readout is deduplicated
    // below.
    drawn.removeDuplicates();
    EXPECT_TRUE(page.contains("aria-label=\"A&amp;B&lt;1&gt;&quot;&#39;\"")); // the barcode's text, escaped too

    // On paper: the CodBare column's texts are the codes, in the page's order,
    // and a reader finds under each text the barcode of that code.
    const QString pdf = printedPdf();
    const QList<Word> printed = words(pdf);
    // The column is located by its header word. Every later word whose left edge lies within a
    // point of the header's is taken as a code in that column, page after page.
    const auto header = std::find_if(printed.begin(), printed.end(),
                                     [](const Word &w) { return w.text == QLatin1String("CodBare"); });
    ASSERT_NE(header, printed.end());
    QStringList codes, bands;
    for (auto w = header + 1; w != printed.end(); ++w) {
        if (std::abs(w->box.left() - header->box.left()) > 1)
            continue;
        codes << w->text;
        // From under the text down a little past the barcode's height, the page's whole width.
        const double dpi = 300, pt = dpi / 72;
        const QString band = workDir.filePath(QStringLiteral("band%1").arg(bands.size()));
        output(QStringLiteral("pdftoppm"),
               {"-r", QString::number(dpi), "-f", QString::number(w->page), "-l", QString::number(w->page),
                "-singlefile", "-png", "-gray", "-x", "0", "-y", QString::number(qRound(w->box.bottom() * pt)), "-W",
                "10000", "-H", QString::number(qRound(34 * pt)), pdf, band});
        bands << band + QLatin1String(".png");
    }
    QStringList expectedCodes, expectedRead, read;
    // Lines with an empty code print no text and are left out. A code with no readable barcode
    // expects an empty read for its band.
    for (const auto &[code, barcode] : expected) {
        if (*code) {
            expectedCodes << QString::fromUtf8(code);
            expectedRead << QString::fromUtf8(barcode ? barcode : "");
        }
    }
    EXPECT_EQ(codes.join(QLatin1Char('|')).toStdString(), expectedCodes.join(QLatin1Char('|')).toStdString());
    for (const QStringList &inBand : barcodesIn(bands))
        read << inBand.join(QLatin1Char(' '));
    EXPECT_EQ(read.join(QLatin1Char('|')).toStdString(), expectedRead.join(QLatin1Char('|')).toStdString());

    // And nowhere else on the paper a barcode: a line without a code has none.
    output(QStringLiteral("pdftoppm"), {"-r", "300", "-png", "-gray", pdf, workDir.filePath(QStringLiteral("whole"))});
    QStringList pages;
    for (const QString &name : QDir(workDir.path()).entryList({"whole*.png"}, QDir::Files, QDir::Name))
        pages << workDir.filePath(name);
    QStringList onPaper;
    for (const QStringList &onPage : barcodesIn(pages))
        onPaper << onPage;
    onPaper.removeDuplicates(); // a reader reports equal barcodes of one image once
    onPaper.sort();
    drawn.sort();
    EXPECT_EQ(onPaper.join(QLatin1Char('|')).toStdString(), drawn.join(QLatin1Char('|')).toStdString());
}
