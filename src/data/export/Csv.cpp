/*
 * Writes the given table rows as CSV through a BlockWriter: a header of field names, then one line
 * per row, where texts are quoted when needed, other kinds take their plain form, and no value is
 * an empty field. The job's progress is committed before the file, so a cancel throws before
 * anything is put in place.
 */
#include "data/export/BlockWriter.h"
#include "data/export/Export.h"
#include "data/export/PlainValues.h"
#include "data/export/RowProgress.h"

namespace wms {

namespace {

void appendCsvText(std::string &out, std::string_view text, bool alwaysQuote)
{
    // a,b becomes "a,b", and he said "hi" becomes "he said ""hi""".
    if (!alwaysQuote && text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char ch : text) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

void write(const Table &t, const std::vector<uint32_t> &rows, const QString &path, JobState *job)
{
    const int columns = t.columnCount();
    RowProgress progress(job);
    BlockWriter w(path);
    std::string &out = w.buffer();
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out += ',';
        appendCsvText(out, nameOf(t, c), false);
    }
    out += "\r\n";
    for (const uint32_t r : rows) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            const Column &col = t.column(c);
            // The comma is already written, so a null leaves the field empty.
            if (col.isNull(r))
                continue;
            if (isTextKind(col.kind())) {
                const auto text = col.textAt(r);
                appendCsvText(out, text, text.empty()); // "" tells an empty text from no value
            } else {
                appendPlain(out, col, r);
            }
        }
        out += "\r\n";
        w.maybeFlush();
        progress.rowWritten();
    }
    // Throws Cancelled here at the latest. The BlockWriter is then dropped without a commit.
    progress.commit();
    w.commit();
}

} // namespace

void writeCsv(const ExportRows &rows, const QString &path, JobState *job) { write(rows.table, rows.rows, path, job); }

void writeCsv(const DataSet &dataSet, const QString &path)
{
    write(dataSet.table(), ExportRows::rowsShown(dataSet), path, nullptr);
}

} // namespace wms
