#pragma once

#include "data/dataset/DataSet.h"

#include <numeric>
#include <vector>

namespace wms {

class JobState;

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
//
// With a job, the rows written count as its progress, and a cancel stops the
// write within a few thousand rows with Cancelled: nothing is written then.
// Once the file begins to be put in place, the job refuses a cancel: the file
// is written. Scratch files that the program's quit finds still in use are
// removed by it.

// The rows a grid shows at one moment, as an export writes them: a copy of
// the data set's table and the table rows that pass its filter, in the order
// shown. It is its own, so a worker writes from it while the data set is read
// again. Taken on the UI thread, so it costs what a block copy of the columns
// costs at most: a filter that leaves a few rows of many copies those alone.
struct ExportRows {
    static ExportRows of(const DataSet &dataSet)
    {
        std::vector<uint32_t> shown = rowsShown(dataSet);
        const Table &table = dataSet.table();
        if (shown.size() * 8 >= table.rowCount()) // row by row would take longer than the whole
            return {table, std::move(shown)};
        ExportRows few{table.copyOfRows(shown), std::move(shown)};
        std::iota(few.rows.begin(), few.rows.end(), 0u);
        return few;
    }
    static std::vector<uint32_t> rowsShown(const DataSet &dataSet)
    {
        std::vector<uint32_t> rows(size_t(dataSet.recordCount()));
        for (size_t row = 0; row < rows.size(); ++row)
            rows[row] = dataSet.tableRow(int(row));
        return rows;
    }

    Table table;
    std::vector<uint32_t> rows; // table rows in the order shown
};

void writeCsv(const ExportRows &rows, const QString &path, JobState *job = nullptr);
void writeJson(const ExportRows &rows, const QString &path, JobState *job = nullptr);
void writeXlsx(const ExportRows &rows, const QString &path, JobState *job = nullptr);

// The rows the data set shows now, written from its own table on this thread.
void writeCsv(const DataSet &dataSet, const QString &path);
void writeJson(const DataSet &dataSet, const QString &path);
void writeXlsx(const DataSet &dataSet, const QString &path);

} // namespace wms
