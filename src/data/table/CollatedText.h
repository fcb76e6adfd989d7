#pragma once

#include "data/table/Column.h"

#include <QByteArray>
#include <QCollator>
#include <QString>
#include <string_view>
#include <vector>

// Texts as the collator orders them, with their numbers as numbers: the sort's
// slow path, and its last word on texts equal at the first level.
namespace wms::sorting {

// The text the collator is given: each run of digits written as its length
// (a 9 for every nine digits, then the rest) and its digits without leading
// zeros, so that comparing digit by digit, as the collator does, compares
// the numbers whatever their size: "9" becomes "19", "10" "210", "007" "17",
// "0" "0". Other digits (Arabic, full-width) stay characters.
QString naturalText(std::string_view t);

// Texts whose numbers are equal: the one written with fewer leading zeros
// first, number by number (7, 07, 007), so that the order does not hang on
// the order the rows came in.
int compareLeadingZeros(std::string_view a, std::string_view b);

// A text's key from the collator, whose compare() orders the keys as the
// collator orders their texts. Qt 6.4 on Windows keeps the system's key bytes
// in a QString and compares them as UTF-16 units, the wrong way round, with a
// tail the system never wrote; there the key is the system's bytes.
#ifdef Q_OS_WIN
using CollatorKey = QByteArray;
#else
using CollatorKey = QCollatorSortKey;
#endif

// Texts through the collator: one sort key per row (none without a value).
std::vector<CollatorKey> collatorKeys(const std::vector<uint32_t> &rows, const Column &column,
                                      const QCollator &collator);

} // namespace wms::sorting
