#include "data/export/BlockWriter.h"
#include "data/export/Export.h"
#include "data/export/PlainValues.h"

namespace wms {

namespace {

void appendCsvText(std::string &out, std::string_view text, bool alwaysQuote)
{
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

} // namespace

void writeCsv(const DataSet &ds, const QString &path)
{
    const Table &t = ds.table();
    const int columns = t.columnCount();
    BlockWriter w(path);
    std::string &out = w.buffer();
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out += ',';
        appendCsvText(out, nameOf(t, c), false);
    }
    out += "\r\n";
    const int rows = ds.recordCount();
    for (int row = 0; row < rows; ++row) {
        const uint32_t r = ds.tableRow(row);
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            const Column &col = t.column(c);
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
    }
    w.commit();
}

} // namespace wms
