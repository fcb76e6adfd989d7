#pragma once

#include <QString>

namespace wms {

class DataSet;
struct ReportSettings;

// The picking list of one document as one HTML page, from the rows of the
// picking list query (at least one) laid out by the report settings: a
// heading, a line per row, the totals row and a footer that repeats the
// document on every printed page. Throws Error for no rows.
QString pickingPage(const DataSet &rows, const ReportSettings &settings);

} // namespace wms
