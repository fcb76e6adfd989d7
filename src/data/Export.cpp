/*
 * Streams a data set's filtered rows to CSV or JSON text. Both writers walk the data set's record
 * order and map each record to its table row with tableRow(). Each cell is appended to one
 * std::string buffer owned by a BlockWriter, which passes the buffer to the file once it reaches 1
 * MiB and again at commit(). Numbers go through to_chars, dates through fixed two-digit pieces,
 * and texts are escaped for each format.
 */
#include "data/Export.h"

#include "data/Error.h"

#include "data/WholeFile.h"

#include <charconv>
#include <cmath>

namespace wms {

namespace {

// Output in large blocks through a file that appears only when whole.
class BlockWriter {
public:
    // The extra 4 KiB of room lets the row that crosses blockSize usually fit without the buffer
    // reallocating.
    explicit BlockWriter(const QString &path) : file_(path) { buffer_.reserve(blockSize + 4096); }
    std::string &buffer() { return buffer_; }
    void maybeFlush()
    {
        // Checked only after whole rows, so a block may exceed blockSize by up to one row.
        if (buffer_.size() >= blockSize)
            flush();
    }
    void commit()
    {
        flush();
        // The last partial block is written before the file is committed.
        file_.commit();
    }

private:
    static constexpr size_t blockSize = 1 << 20;
    void flush()
    {
        file_.write(buffer_.data(), qint64(buffer_.size()));
        buffer_.clear();
    }

    WholeFile file_;
    std::string buffer_;
};

void appendNumber(std::string &out, auto value)
{
    char digits[32];
    // to_chars writes without any locale, so floating values always use a decimal point, in the
    // shortest form that reads back as the same value.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendTwo(std::string &out, int v)
{
    // Expects v from 0 to 99; a value below 10 gets a leading zero, so 7 gives "07".
    out += char('0' + v / 10);
    out += char('0' + v % 10);
}

void appendDate(std::string &out, int32_t dayNumber)
{
    const QDate d = fromDayNumber(dayNumber);
    const int year = d.year();
    // Years outside 0 to 9999 cannot be written in four digits, so Qt's ISO text is used for them.
    if (year < 0 || year > 9999) {
        out += d.toString(Qt::ISODate).toStdString();
        return;
    }
    // The year is split into two two-digit halves, so it always has four digits: 987 gives "09"
    // then "87", that is "0987".
    appendTwo(out, year / 100);
    appendTwo(out, year % 100);
    out += '-';
    appendTwo(out, d.month());
    out += '-';
    appendTwo(out, d.day());
}

void appendDateTime(std::string &out, int64_t micros)
{
    int64_t day = micros / microsPerDay, rest = micros % microsPerDay;
    // Division truncates toward zero, so a negative remainder moves to the day before. Example:
    // micros = -1 gives day -1 and rest microsPerDay - 1, written as 23:59:59.999999.
    if (rest < 0) {
        rest += microsPerDay;
        --day;
    }
    appendDate(out, int32_t(day));
    const int64_t seconds = rest / 1000000, fraction = rest % 1000000;
    out += 'T';
    appendTwo(out, int(seconds / 3600));
    out += ':';
    appendTwo(out, int(seconds / 60 % 60));
    out += ':';
    appendTwo(out, int(seconds % 60));
    // Whole seconds get no fraction; otherwise six digits follow, so 1500 microseconds gives
    // ".001500".
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%06lld", static_cast<long long>(fraction));
        out += digits;
    }
}

// The value of one cell in its plain form (not for texts).
void appendPlain(std::string &out, const Column &c, size_t row)
{
    switch (c.kind()) {
    case FieldKind::Integer: appendNumber(out, c.int32At(row)); break;
    case FieldKind::BigInt: appendNumber(out, c.int64At(row)); break;
    case FieldKind::Float: appendNumber(out, c.floatAt(row)); break;
    case FieldKind::Boolean: out += c.boolAt(row) ? "true" : "false"; break;
    case FieldKind::Date: appendDate(out, c.int32At(row)); break;
    case FieldKind::DateTime: appendDateTime(out, c.int64At(row)); break;
    case FieldKind::Text:
    case FieldKind::LongText: break;
    }
}

void appendCsvText(std::string &out, std::string_view text, bool alwaysQuote)
{
    // Quoting is needed only for a comma, quote, CR or LF; inside quotes a quote is doubled, so
    // a"b becomes "a""b".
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

void appendJsonText(std::string &out, std::string_view text)
{
    out += '"';
    for (char ch : text) {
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

std::string utf8(const QString &s) { return s.toUtf8().toStdString(); }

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
        appendCsvText(out, utf8(t.fields()[size_t(c)].name), false);
    }
    out += "\r\n";
    const int rows = ds.recordCount();
    for (int row = 0; row < rows; ++row) {
        const uint32_t r = ds.tableRow(row);
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            const Column &col = t.column(c);
            // A null cell writes nothing between its commas, while an empty text is written as ""
            // just below.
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

void writeJson(const DataSet &ds, const QString &path)
{
    const Table &t = ds.table();
    const int columns = t.columnCount();
    std::vector<std::string> keys;
    for (int c = 0; c < columns; ++c) {
        std::string key;
        // Each field name is escaped once and kept with its colon, as "name":, for reuse on every
        // row.
        appendJsonText(key, utf8(t.fields()[size_t(c)].name));
        keys.push_back(key + ':');
    }
    BlockWriter w(path);
    std::string &out = w.buffer();
    out += '[';
    const int rows = ds.recordCount();
    for (int row = 0; row < rows; ++row) {
        const uint32_t r = ds.tableRow(row);
        // The first object follows "[" on a new line and later ones follow ",\n", so an empty set
        // gives "[\n]\n".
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
    }
    out += "\n]\n";
    w.commit();
}

} // namespace wms
