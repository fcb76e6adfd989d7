#pragma once

#include "data/table/Table.h"

#include <QLocale>
#include <vector>

namespace wms {

// Puts rows in the order of one column: texts in the locale's collation with
// their runs of ASCII digits compared as numbers of any length (A2, A10; 9,
// 10, 101; equal numbers with fewer leading zeros first: 7, 07, 007), numbers
// as numbers, dates and date-times in time, false before true; no
// value first when ascending, last when descending. Stable: rows that compare
// equal keep the order they came in.
void sortRows(std::vector<uint32_t> &rows, const Column &column, Qt::SortOrder order,
              const QLocale &locale = QLocale());

} // namespace wms
