#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace wms {

// One article of a document as its scans cover it.
struct ArticleLine {
    QString article;          // empty: a barcode no article carries, scanned on the document
    QString barcode;          // empty: the article has none, so nobody can scan it
    bool stockKeeping = true; // false: a service (transport, work) that nobody picks
    double expected = 0;      // on the document; 0 for an article the document does not hold
    double scanned = 0;
};

// How far an article has been scanned: complete when the scanned quantity is
// the expected one as the store keeper reads it (a sum of scans off by a
// rounding error is complete), short when it is less, over when it is more
// (also an article scanned that the document does not hold, which expects
// nothing). A service is not scanned and gets no mark; neither does an article
// that expects nothing and was not scanned. An article without a barcode
// cannot be scanned and says so; a row without an article is a barcode no
// article carries.
enum class Coverage { None, Complete, Short, Over, NoBarcode, UnknownBarcode };

Coverage coverageOf(const ArticleLine &line);

// The mark's text, as the row's tooltip shows it; empty for None.
QString coverageNote(Coverage coverage);

// A document's articles and scans, counted.
struct DocumentCoverage {
    int toScan = 0;              // stock-keeping articles with a barcode that the document expects
    int complete = 0;            // of those, the ones complete
    QStringList over;            // "article|barcode" of every article scanned over
    int unknownScans = 0;        // scans of a barcode no article carries
    QStringList unknownBarcodes; // those barcodes, each once

    // Every article to scan complete, none over, nothing unknown.
    bool isComplete() const { return toScan > 0 && complete == toScan && over.isEmpty() && unknownScans == 0; }
};

// unknownScanBarcodes: the barcode of every scan of the document that no
// article carries, once per scan.
DocumentCoverage documentCoverage(const std::vector<ArticleLine> &articles, const QStringList &unknownScanBarcodes);

// The line above the articles: "5 din 8 articole complete", then
// ": document complet" or what keeps it open ("; 1 peste",
// "; 2 scanari cu cod necunoscut").
QString coverageSummary(const DocumentCoverage &coverage);

// What a change of the scans, from one reading to the next, deserves to be
// heard as: the document just turned complete, or something just went wrong
// (an article went over, a barcode no article carries was scanned).
struct CoverageChange {
    bool turnedComplete = false;
    bool wentWrong = false;
};

CoverageChange changeBetween(const DocumentCoverage &before, const DocumentCoverage &after);

} // namespace wms
