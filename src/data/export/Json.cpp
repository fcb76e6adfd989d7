/*
 * Writes the given table rows as one JSON array of objects through a BlockWriter. Each field name
 * is escaped once into a quoted key followed by a colon. Null cells and non-finite floats are
 * written as null, texts are escaped, and dates are quoted in their plain text form. The other
 * kinds are written bare. Progress and the file are committed in that order, as in CSV.
 */
#include "data/export/BlockWriter.h"
#include "data/export/Export.h"
#include "data/export/PlainValues.h"
#include "data/export/RowProgress.h"

#include <cmath>
#include <cstdio>

namespace wms {

namespace {

void appendJsonText(std::string &out, std::string_view text)
{
    out += '"';
    for (char ch : text) {
        // Compared as unsigned, because char may be signed. Bytes from 0x80 up pass through
        // unchanged, so UTF-8 text stays as it is.
        const auto u = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void write(const Table &t, const std::vector<uint32_t> &rows, const QString &path, JobState *job)
{
    const int columns = t.columnCount();
    std::vector<std::string> keys;
    // The keys are built once, not once per cell.
    for (int c = 0; c < columns; ++c) {
        std::string key;
        appendJsonText(key, nameOf(t, c));
        keys.push_back(key + ':');
    }
    RowProgress progress(job);
    BlockWriter w(path);
    std::string &out = w.buffer();
    out += '[';
    for (size_t row = 0; row < rows.size(); ++row) {
        const uint32_t r = rows[row];
        // Only rows after the first are preceded by a comma, so the array holds no trailing comma.
        out += row == 0 ? "\n{" : ",\n{";
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            out += keys[size_t(c)];
            const Column &col = t.column(c);
            if (col.isNull(r) || (col.kind() == FieldKind::Float && !std::isfinite(col.floatAt(r)))) {
                out += "null"; // JSON has no NaN or infinity
            } else if (isTextKind(col.kind())) {
                appendJsonText(out, col.textAt(r));
            } else if (isDateKind(col.kind())) {
                out += '"';
                appendPlain(out, col, r);
                out += '"';
            } else {
                appendPlain(out, col, r);
            }
        }
        out += '}';
        w.maybeFlush();
        progress.rowWritten();
    }
    // With no rows, the file is "[\n]\n".
    out += "\n]\n";
    progress.commit();
    w.commit();
}

} // namespace

void writeJson(const ExportRows &rows, const QString &path, JobState *job) { write(rows.table, rows.rows, path, job); }

void writeJson(const DataSet &dataSet, const QString &path)
{
    write(dataSet.table(), ExportRows::rowsShown(dataSet), path, nullptr);
}

} // namespace wms
