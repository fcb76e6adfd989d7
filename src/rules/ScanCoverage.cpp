#include "rules/ScanCoverage.h"

#include <algorithm>
#include <cmath>

namespace wms {

namespace {

// "1 scanare", "2 scanari", "20 de scanari": from 20 on Romanian puts "de"
// between a number and its noun, unless the number ends in 01 to 19.
QString counted(int n, const char *one, const char *many)
{
    if (n == 1)
        return QStringLiteral("1 ") + QLatin1String(one);
    const int lastTwo = n % 100;
    const bool de = n >= 20 && (lastTwo == 0 || lastTwo >= 20);
    return QString::number(n) + (de ? QStringLiteral(" de ") : QStringLiteral(" ")) + QLatin1String(many);
}

// Quantities are decimals (kilograms to the gram, pieces) held as floating
// point, and a scanned quantity is a sum: three scans of 0.1 kg make
// 0.30000000000000004. The contract gives them no fixed number of decimals and
// the grid shows up to 15 significant digits, so two quantities are the same
// when they differ by at most a billionth of the larger (of 1, below 1): more
// than sums of millions of scans drift, less than any scale or count tells
// apart. What the grid shows alike is always the same here.
int compareQuantities(double a, double b)
{
    const double tolerance = 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
    if (std::abs(a - b) <= tolerance)
        return 0;
    return a < b ? -1 : 1;
}

bool anyNew(const QStringList &now, const QStringList &before)
{
    return std::any_of(now.begin(), now.end(), [&](const QString &s) { return !before.contains(s); });
}

} // namespace

Coverage coverageOf(const ArticleLine &line)
{
    if (line.article.isEmpty())
        return Coverage::UnknownBarcode;
    if (!line.stockKeeping)
        return Coverage::None;
    if (line.barcode.isEmpty())
        return Coverage::NoBarcode;
    if (compareQuantities(line.expected, 0) == 0 && compareQuantities(line.scanned, 0) == 0)
        return Coverage::None;
    const int scanned = compareQuantities(line.scanned, line.expected);
    return scanned == 0 ? Coverage::Complete : scanned < 0 ? Coverage::Short : Coverage::Over;
}

QString coverageNote(Coverage coverage)
{
    switch (coverage) {
    case Coverage::Complete: return QStringLiteral("Complet");
    case Coverage::Short: return QStringLiteral("Incomplet: scanat mai putin decat pe document");
    case Coverage::Over: return QStringLiteral("Peste: scanat mai mult decat pe document");
    case Coverage::NoBarcode: return QStringLiteral("Fara cod de bare: nu se poate scana");
    case Coverage::UnknownBarcode: return QStringLiteral("Cod necunoscut: niciun articol nu are acest cod de bare");
    case Coverage::None: break;
    }
    return {};
}

DocumentCoverage documentCoverage(const std::vector<ArticleLine> &articles, const QStringList &unknownScanBarcodes)
{
    DocumentCoverage d;
    for (const ArticleLine &line : articles) {
        const Coverage coverage = coverageOf(line);
        if (coverage == Coverage::Over)
            d.over << line.article + QLatin1Char('|') + line.barcode;
        // An article the document does not hold, or holds with nothing to
        // pick, is no article to scan.
        if (coverage == Coverage::None || coverage == Coverage::NoBarcode || coverage == Coverage::UnknownBarcode
            || compareQuantities(line.expected, 0) <= 0)
            continue;
        ++d.toScan;
        d.complete += coverage == Coverage::Complete ? 1 : 0;
    }
    d.unknownScans = int(unknownScanBarcodes.size());
    d.unknownBarcodes = unknownScanBarcodes;
    d.unknownBarcodes.removeDuplicates();
    return d;
}

QString coverageSummary(const DocumentCoverage &coverage)
{
    QString line = QStringLiteral("%1 din %2 articole complete").arg(coverage.complete).arg(coverage.toScan);
    if (coverage.isComplete())
        return line + QStringLiteral(": document complet");
    if (!coverage.over.isEmpty())
        line += QStringLiteral("; %1 peste").arg(coverage.over.size());
    if (coverage.unknownScans > 0)
        line += QStringLiteral("; ") + counted(coverage.unknownScans, "scanare", "scanari") + QStringLiteral(" cu cod necunoscut");
    return line;
}

CoverageChange changeBetween(const DocumentCoverage &before, const DocumentCoverage &after)
{
    return {after.isComplete() && !before.isComplete(),
            anyNew(after.over, before.over) || anyNew(after.unknownBarcodes, before.unknownBarcodes)};
}

} // namespace wms
