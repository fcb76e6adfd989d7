#pragma once

#include <QString>

namespace wms {

// How far an article of a document has been scanned: complete when the
// scanned quantity equals the expected one, short when it is less, over when
// it is more (also an article scanned that the document does not hold, which
// expects nothing). Nothing expected and nothing scanned is no mark at all.
enum class Coverage { None, Complete, Short, Over };

inline Coverage coverageOf(double expected, double scanned)
{
    if (expected == 0 && scanned == 0)
        return Coverage::None;
    return scanned == expected ? Coverage::Complete : scanned < expected ? Coverage::Short : Coverage::Over;
}

// The line above the articles: "5 din 8 articole complete".
inline QString coverageSummary(int complete, int articles)
{
    return QStringLiteral("%1 din %2 articole complete").arg(complete).arg(articles);
}

} // namespace wms
