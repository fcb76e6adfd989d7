#pragma once

#include "data/DataSet.h"

namespace wms {

// The rows that pass the data set's filter, every field in field order, as
// UTF-8 files. Each file is written beside its target and renamed into place
// when complete, so a failed write leaves the previous file as it was.
//
// CSV (RFC 4180): a header line of field names, comma-separated, CRLF line
// ends; a value holding a comma, quote or line break is quoted with quotes
// doubled; no value is an empty field, an empty text is "". Numbers with a
// decimal point, Booleans true/false, dates yyyy-MM-dd, date-times
// yyyy-MM-ddTHH:mm:ss[.ffffff].
//
// JSON: one array of objects keyed by field name; numbers as numbers,
// Booleans as true/false, no value as null, dates and date-times as ISO 8601
// texts as in CSV.
void writeCsv(const DataSet &dataSet, const QString &path);
void writeJson(const DataSet &dataSet, const QString &path);

} // namespace wms
