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
//
// XLSX: one sheet, a bold and frozen header row of field names, an autofilter
// over the rows. Numbers, Booleans and texts as themselves (a code like "0012"
// stays a text); dates as spreadsheet dates shown dd.mm.yyyy, date-times shown
// dd.mm.yyyy hh:mm:ss (fractions of a second stay in the value); no value and
// an empty text as an empty cell. What a spreadsheet cannot hold as a number
// or date stays whole as a text: 64-bit integers beyond 2^53, NaN and
// infinities, dates outside 1900-9999 (as in CSV). A text longer than a cell
// holds (32,767 UTF-16 units) or more rows than a sheet holds is an error
// that names it: the value is never cut short.
void writeCsv(const DataSet &dataSet, const QString &path);
void writeJson(const DataSet &dataSet, const QString &path);
void writeXlsx(const DataSet &dataSet, const QString &path);

} // namespace wms
