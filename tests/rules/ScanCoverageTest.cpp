/*
 * Tests the scan coverage rules in three tables of cases. The first table checks how coverageOf
 * marks one ArticleLine and which note coverageNote gives for that mark. The second checks how
 * documentCoverage folds the article lines and the list of unknown scans into a DocumentCoverage,
 * how coverageSummary words it and when isComplete holds. The third checks what changeBetween
 * reports for two such coverages read one after the other. The helpers build ArticleLine values by
 * aggregate order: name, barcode, the article flag, the expected quantity and the scanned
 * quantity.
 */
#include "rules/ScanCoverage.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// An article that expects and has scanned so much.
ArticleLine article(const char *name, double expected, double scanned, const char *barcode = "5940001")
{
    // The third field is true for an article and false for a service. The default barcode is
    // non-empty, so an article is scannable unless a case passes "" and wants NoBarcode.
    return {QString::fromUtf8(name), QString::fromUtf8(barcode), true, expected, scanned};
}

// The cases expect Coverage::None for a service whatever its barcode or scanned quantity.
ArticleLine service(const char *name, double expected, double scanned = 0, const char *barcode = "")
{
    return {QString::fromUtf8(name), QString::fromUtf8(barcode), false, expected, scanned};
}

// A quantity scanned in parts, added up in order as the server adds them.
double parts(std::initializer_list<double> scans)
{
    // Adds the parts one by one in the given order, so double rounding builds up as it would in a
    // running sum. For example, 0.1 + 0.1 + 0.1 gives 0.30000000000000004, not 0.3.
    double sum = 0;
    for (const double scan : scans)
        sum += scan;
    return sum;
}

// Repeats the addition count times instead of multiplying once, so the error grows with the count.
// Two thousand additions of 0.1 drift further from 200 than one product would. A count of zero or
// less gives 0.
double times(int count, double scan)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += scan;
    return sum;
}

// A listed row for a scanned barcode with no name and nothing expected. The cases expect
// UnknownBarcode for it.
ArticleLine unknownBarcode(const char *barcode, double scanned) { return {{}, QString::fromUtf8(barcode), true, 0, scanned}; }

// Turns a Coverage into its name so a failed EXPECT_EQ prints a readable value. Any value outside
// the switch gives "?".
QString coverageName(Coverage c)
{
    switch (c) {
    case Coverage::None: return QStringLiteral("None");
    case Coverage::Complete: return QStringLiteral("Complete");
    case Coverage::Short: return QStringLiteral("Short");
    case Coverage::Over: return QStringLiteral("Over");
    case Coverage::NoBarcode: return QStringLiteral("NoBarcode");
    case Coverage::UnknownBarcode: return QStringLiteral("UnknownBarcode");
    }
    return QStringLiteral("?");
}

} // namespace

TEST(ScanCoverage, EachArticleIsMarkedByWhatCanBeScannedOfIt)
{
    // One case is a label for failures, the input line, the expected mark and the expected note;
    // the note is empty for None.
    struct Case {
        const char *what;
        ArticleLine line;
        Coverage coverage;
        const char *note;
    };
    // The weighed cases bound the tolerance from both sides. The rounding of 2000 × 0.1 against
    // 200 must still count as Complete. Yet 999 + 0.999 of 1000 (0.001 short) must be Short, and
    // 0.001 over 0.3 must be Over. The case of 0.1 + 0.2 − 0.3 scanned against nothing expected
    // leaves a rounding residue, and it must read as None, not Over.
    const Case cases[] = {
        {"scanned exactly", article("Apa", 10, 10), Coverage::Complete, "Complet"},
        {"scanned less", article("Apa", 10, 7), Coverage::Short, "Incomplet: scanat mai putin decat pe document"},
        {"nothing scanned yet", article("Apa", 10, 0), Coverage::Short, "Incomplet: scanat mai putin decat pe document"},
        {"scanned more", article("Apa", 10, 12), Coverage::Over, "Peste: scanat mai mult decat pe document"},
        {"scanned, not on the document", article("Suc", 0, 2), Coverage::Over, "Peste: scanat mai mult decat pe document"},
        {"nothing expected, nothing scanned", article("Apa", 0, 0), Coverage::None, ""},
        {"fractions scanned exactly", article("Branza", 0.75, 0.75), Coverage::Complete, "Complet"},
        // Weighed goods: a sum of parts is off by a rounding error, never by what a scale reads.
        {"0.1 + 0.1 + 0.1 kg of 0.3", article("Branza", 0.3, parts({0.1, 0.1, 0.1})), Coverage::Complete, "Complet"},
        {"0.7 + 0.2 + 0.1 kg of 1", article("Faina", 1, parts({0.7, 0.2, 0.1})), Coverage::Complete, "Complet"},
        {"a hundred scans of 10 g, of 1 kg", article("Faina", 1, times(100, 0.01)), Coverage::Complete, "Complet"},
        {"two thousand scans of 0.1 kg, of 200 kg", article("Faina", 200, times(2000, 0.1)), Coverage::Complete, "Complet"},
        {"two lines of the document, 0.1 + 0.2 kg, scanned as 0.3", article("Branza", parts({0.1, 0.2}), 0.3),
         Coverage::Complete, "Complet"},
        {"0.1 + 0.1 kg of 0.3", article("Branza", 0.3, parts({0.1, 0.1})), Coverage::Short,
         "Incomplet: scanat mai putin decat pe document"},
        {"a gram short of a tonne", article("Faina", 1000, parts({999, 0.999})), Coverage::Short,
         "Incomplet: scanat mai putin decat pe document"},
        {"0.1 + 0.1 + 0.1 + 0.001 kg of 0.3", article("Branza", 0.3, parts({0.1, 0.1, 0.1, 0.001})), Coverage::Over,
         "Peste: scanat mai mult decat pe document"},
        {"scanned and taken back, not on the document", article("Suc", 0, parts({0.1, 0.2, -0.3})), Coverage::None, ""},
        // A service is not picked: no mark, whatever it holds.
        {"service line", service("Transport marfa", 1), Coverage::None, ""},
        {"service with a barcode", service("Ambalare", 1, 0, "5949999"), Coverage::None, ""},
        {"service scanned all the same", service("Ambalare", 1, 3, "5949999"), Coverage::None, ""},
        // Nobody can scan an article without a barcode.
        {"no barcode", article("Fara cod", 1, 0, ""), Coverage::NoBarcode, "Fara cod de bare: nu se poate scana"},
        {"no barcode, nothing expected", article("Fara cod", 0, 0, ""), Coverage::NoBarcode,
         "Fara cod de bare: nu se poate scana"},
        // A barcode no article carries, listed with the articles.
        {"barcode of no article", unknownBarcode("999", 1), Coverage::UnknownBarcode,
         "Cod necunoscut: niciun articol nu are acest cod de bare"},
    };
    // Each case checks both the mark and the note derived from the mark actually returned, so a
    // wrong mark shows in both checks.
    for (const Case &c : cases) {
        const Coverage got = coverageOf(c.line);
        EXPECT_EQ(coverageName(got), coverageName(c.coverage)) << c.what;
        EXPECT_EQ(coverageNote(got), QString::fromUtf8(c.note)) << c.what;
    }
}

// Only articles with a barcode and a positive expected quantity count toward "X din Y". An article
// scanned but not expected adds only to the over count. Services and articles without a barcode
// add nothing. Unknown scans are counted from the unknownScans list, once per entry, not from the
// unknown-barcode rows.
TEST(ScanCoverage, TheDocumentsLineCountsWhatIsToBeScannedAndSaysWhatKeepsItOpen)
{
    struct Case {
        const char *what;
        std::vector<ArticleLine> articles;
        QStringList unknownScans;
        const char *line;
        bool complete;
    };
    // Traced example: Apa 10/11, Lapte 5/4 and Suc 0/2 count Apa and Lapte in Y, and none is
    // complete. Apa and Suc are both over, which gives "0 din 2; 2 peste". "0 din 0" is never
    // complete, so a document with nothing to scan stays open. The unknown-scan cases pin the
    // wording of the count for 1, 3, 20 and 101.
    const Case cases[] = {
        {"nothing scanned", {article("Apa", 10, 0), article("Lapte", 5, 0)}, {}, "0 din 2 articole complete", false},
        {"one of two", {article("Apa", 10, 7), article("Lapte", 5, 5)}, {}, "1 din 2 articole complete", false},
        {"all", {article("Apa", 10, 10), article("Lapte", 5, 5)}, {}, "2 din 2 articole complete: document complet", true},
        // What nobody scans neither counts nor holds the document open.
        {"all, beside a service line and an article without a barcode",
         {article("Apa", 2, 2), service("Transport marfa", 1), article("Fara cod", 1, 0, ""), article("Lapte", 1, 1)},
         {},
         "2 din 2 articole complete: document complet",
         true},
        {"a service line only", {service("Transport marfa", 1)}, {}, "0 din 0 articole complete", false},
        {"an article not on the document, nothing scanned", {article("Apa", 1, 1), article("Suc", 0, 0)}, {},
         "1 din 1 articole complete: document complet", true},
        // Over: an article of the document, or one it does not hold.
        {"all, one of them over", {article("Apa", 10, 10), article("Lapte", 5, 6)}, {}, "1 din 2 articole complete; 1 peste",
         false},
        {"all, and one not on the document", {article("Apa", 10, 10), article("Suc", 0, 2)}, {},
         "1 din 1 articole complete; 1 peste", false},
        {"two over, one short", {article("Apa", 10, 11), article("Lapte", 5, 4), article("Suc", 0, 2)}, {},
         "0 din 2 articole complete; 2 peste", false},
        // Scans of barcodes no article carries: counted per scan; its row in the list is not "over".
        {"all, one unknown scan", {article("Apa", 1, 1), unknownBarcode("999", 1)}, {"999"},
         "1 din 1 articole complete; 1 scanare cu cod necunoscut", false},
        {"over and unknown", {article("Apa", 1, 3), unknownBarcode("999", 2), unknownBarcode("998", 1)}, {"999", "999", "998"},
         "0 din 1 articole complete; 1 peste; 3 scanari cu cod necunoscut", false},
        {"twenty unknown scans", {article("Apa", 1, 0)}, QStringList(20, QStringLiteral("999")),
         "0 din 1 articole complete; 20 de scanari cu cod necunoscut", false},
        {"a hundred and one unknown scans", {article("Apa", 1, 0)}, QStringList(101, QStringLiteral("999")),
         "0 din 1 articole complete; 101 scanari cu cod necunoscut", false},
        {"no articles", {}, {}, "0 din 0 articole complete", false},
        {"weighed goods, each scanned in parts",
         {article("Branza", 0.3, parts({0.1, 0.1, 0.1})), article("Faina", 1, parts({0.7, 0.2, 0.1})),
          article("Suc", 0, parts({0.1, 0.2, -0.3}))},
         {},
         "2 din 2 articole complete: document complet",
         true},
        {"weighed goods, one a gram over", {article("Branza", 0.3, parts({0.1, 0.1, 0.1})), article("Faina", 1, 1.001)}, {},
         "1 din 2 articole complete; 1 peste", false},
    };
    // Each case rebuilds the coverage from scratch. The summary text and isComplete are checked
    // separately, because the text alone does not carry the flag.
    for (const Case &c : cases) {
        const DocumentCoverage d = documentCoverage(c.articles, c.unknownScans);
        EXPECT_EQ(coverageSummary(d), QString::fromUtf8(c.line)) << c.what;
        EXPECT_EQ(d.isComplete(), c.complete) << c.what;
    }
}

// changeBetween sees only two coverage snapshots and reports two flags. turnedComplete is set only
// on a step from not complete to complete. wentWrong is set when another article goes over or
// another distinct unknown barcode appears.
TEST(ScanCoverage, AChangeIsHeardWhenTheDocumentTurnsCompleteOrSomethingNewGoesWrong)
{
    // A Lapte line scanned as 0 of 1 stays Short, not None, so started is not complete. The
    // service line is in every reading and never affects the result.
    const std::vector<ArticleLine> started{article("Apa", 2, 1), article("Lapte", 1, 0), service("Transport marfa", 1)};
    const std::vector<ArticleLine> allScanned{article("Apa", 2, 2), article("Lapte", 1, 1), service("Transport marfa", 1)};
    const std::vector<ArticleLine> lapteOver{article("Apa", 2, 2), article("Lapte", 1, 2), service("Transport marfa", 1)};
    // The same article as in lapteOver, only further over, so nothing new goes wrong between the
    // two readings.
    const std::vector<ArticleLine> lapteMoreOver{article("Apa", 2, 2), article("Lapte", 1, 5), service("Transport marfa", 1)};
    // Suc is not on the document but is scanned, so it becomes a second over article next to
    // Lapte.
    const std::vector<ArticleLine> sucToo{article("Apa", 2, 2), article("Lapte", 1, 2), article("Suc", 0, 1),
                                          service("Transport marfa", 1)};
    // One reading is the input of one documentCoverage call.
    struct Reading {
        std::vector<ArticleLine> articles;
        QStringList unknownScans;
    };
    struct Case {
        const char *what;
        Reading before, after;
        bool turnedComplete, wentWrong;
    };
    // The 999 cases show that wentWrong follows distinct barcodes, not scans. {999} → {999, 999}
    // adds a scan and reports nothing, while {999} → {999, 998} reports it. Going back to complete
    // after an unknown scan is deleted counts as turning complete again.
    const Case cases[] = {
        {"a scan, still short", {started, {}}, {started, {}}, false, false},
        {"the last article complete", {started, {}}, {allScanned, {}}, true, false},
        {"complete already, read again", {allScanned, {}}, {allScanned, {}}, false, false},
        {"an article goes over", {allScanned, {}}, {lapteOver, {}}, false, true},
        {"over already, more of it", {lapteOver, {}}, {lapteMoreOver, {}}, false, false},
        {"another article over, the first still over", {lapteOver, {}}, {sucToo, {}}, false, true},
        {"a barcode no article carries", {started, {}}, {started, {"999"}}, false, true},
        {"that barcode again", {started, {"999"}}, {started, {"999", "999"}}, false, false},
        {"another unknown barcode", {started, {"999"}}, {started, {"999", "998"}}, false, true},
        {"complete again once the unknown scan is deleted", {allScanned, {"999"}}, {allScanned, {}}, true, false},
        {"the over scan corrected: complete", {lapteOver, {}}, {allScanned, {}}, true, false},
        {"complete, then a scan deleted", {allScanned, {}}, {started, {}}, false, false},
        {"the last of three parts of 0.1 kg, of 0.3: complete, nothing over",
         {{article("Branza", 0.3, parts({0.1, 0.1}))}, {}}, {{article("Branza", 0.3, parts({0.1, 0.1, 0.1}))}, {}}, true,
         false},
    };
    // Both snapshots are built from the raw lines here, so the case depends only on
    // documentCoverage and changeBetween.
    for (const Case &c : cases) {
        const CoverageChange change = changeBetween(documentCoverage(c.before.articles, c.before.unknownScans),
                                                    documentCoverage(c.after.articles, c.after.unknownScans));
        EXPECT_EQ(change.turnedComplete, c.turnedComplete) << c.what;
        EXPECT_EQ(change.wentWrong, c.wentWrong) << c.what;
    }
}
