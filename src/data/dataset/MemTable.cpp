/*
 * Keeps a set of declared fields and a table of rows in memory, and reads and writes both as one
 * JSON document. The document is an object with a "fields" list, where each entry has a name, a
 * kind key and a size when positive, and a "rows" list of objects keyed by field name. toJson
 * writes the rows the data set shows, in the order shown. fromJson refuses a document unless its
 * fields match the declared ones in count, order, name and kind. It builds a whole new table
 * before replacing the rows, so a refused or failed load leaves the current rows as they were. The
 * file methods wrap these two: saving posts a pending edit first, and loading puts the file's path
 * into any error.
 */
#include "data/dataset/MemTable.h"

#include "data/dataset/WholeFile.h"
#include "data/table/DateCodec.h"
#include "data/table/Error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace wms {

namespace {

// The key written as a field's "kind" by toJson and compared, as written, by fromJson.
const char *kindKey(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text: return "text";
    case FieldKind::LongText: return "longtext";
    case FieldKind::Integer: return "integer";
    case FieldKind::BigInt: return "bigint";
    case FieldKind::Float: return "float";
    case FieldKind::Boolean: return "boolean";
    case FieldKind::Date: return "date";
    case FieldKind::DateTime: return "datetime";
    }
    return "";
}

// Dates and date-times as the exports write them, through the one codec, so
// that a date-time keeps its microseconds.
QJsonValue toJsonValue(const Column &c, size_t row)
{
    // Checked before the kind, so a null cell of any kind becomes JSON null.
    if (c.isNull(row))
        return QJsonValue::Null;
    std::string text;
    switch (c.kind()) {
    case FieldKind::Integer: return c.int32At(row);
    case FieldKind::BigInt: return qint64(c.int64At(row));
    case FieldKind::Float: return c.floatAt(row);
    case FieldKind::Boolean: return c.boolAt(row);
    case FieldKind::Date: appendDateText(text, c.int32At(row)); break;
    case FieldKind::DateTime: appendDateTimeText(text, c.int64At(row), 'T'); break;
    case FieldKind::Text:
    case FieldKind::LongText: text = c.textAt(row); break;
    }
    return QString::fromStdString(text);
}

// A JSON number that is a whole 64-bit integer (no fraction, not beyond).
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    const qint64 n = v.toInteger(0); // 0 also when it is none
    if (!v.isDouble() || (n == 0 && v.toDouble() != 0))
        return std::nullopt;
    return n;
}

// Appends the value to the column; false when it is not of the column's kind.
bool appendJsonValue(Column &c, const QJsonValue &v)
{
    // A row object without the field's key gives Undefined here, so a missing field loads as no
    // value.
    if (v.isNull() || v.isUndefined()) {
        c.appendNull();
        return true;
    }
    const QByteArray text = v.isString() ? v.toString().toUtf8() : QByteArray();
    switch (c.kind()) {
    case FieldKind::Integer: {
        const std::optional<qint64> n = wholeNumber(v);
        // Refuses whole numbers outside 32 bits: 3000000000 does not survive the cast to int32_t
        // unchanged.
        if (!n || *n != int32_t(*n))
            return false;
        c.appendInt32(int32_t(*n));
        return true;
    }
    case FieldKind::BigInt: {
        const std::optional<qint64> n = wholeNumber(v);
        if (!n)
            return false;
        c.appendInt64(*n);
        return true;
    }
    case FieldKind::Float:
        if (!v.isDouble())
            return false;
        c.appendFloat(v.toDouble());
        return true;
    case FieldKind::Boolean:
        if (!v.isBool())
            return false;
        c.appendBool(v.toBool());
        return true;
    case FieldKind::Date: {
        int32_t day;
        // Dates must be strings in the same text form that toJsonValue writes, read back through
        // the same codec.
        if (!v.isString() || !parseDateText(text.constData(), int(text.size()), day))
            return false;
        c.appendInt32(day);
        return true;
    }
    case FieldKind::DateTime: {
        int64_t micros;
        if (!v.isString() || !parseDateTimeText(text.constData(), int(text.size()), micros))
            return false;
        c.appendInt64(micros);
        return true;
    }
    case FieldKind::Text:
    case FieldKind::LongText:
        if (!v.isString())
            return false;
        c.appendText({text.constData(), size_t(text.size())});
        return true;
    }
    return false;
}

} // namespace

MemTable::MemTable(FieldDefs fields, QObject *parent) : DataSet(parent) { setFields(std::move(fields)); }

void MemTable::setFields(FieldDefs fields)
{
    // An open table of the old fields is closed, so no rows of another layout stay under the new
    // fields.
    declared_ = std::move(fields);
    if (isOpen())
        close();
    setFieldsOnly(declared_);
}

void MemTable::open()
{
    // Calling open again keeps the rows already there.
    if (!isOpen())
        setRows(Table(declared_));
}

bool MemTable::locate(const QString &fieldName, const QVariant &value)
{
    const int col = fieldIndex(fieldName);
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant v = valueAt(row, col);
        // A null QVariant matches only a null cell, and a valid one matches only a valid, equal
        // value, so locate with QVariant() finds the first row with no value.
        if (v.isValid() == value.isValid() && (!v.isValid() || v == value)) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

QByteArray MemTable::toJson() const
{
    QJsonArray fieldList;
    for (const FieldDef &f : declared_) {
        QJsonObject o{{QStringLiteral("name"), f.name}, {QStringLiteral("kind"), QLatin1String(kindKey(f.kind))}};
        if (f.size > 0)
            o.insert(QStringLiteral("size"), f.size);
        fieldList.append(o);
    }
    QJsonArray rows;
    // Goes by record, mapped to its table row, so only the rows the data set shows are written, in
    // the order shown.
    for (int row = 0; row < recordCount(); ++row) {
        QJsonObject o;
        for (size_t c = 0; c < declared_.size(); ++c)
            o.insert(declared_[c].name, toJsonValue(table().column(int(c)), tableRow(row)));
        rows.append(o);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("fields"), fieldList}, {QStringLiteral("rows"), rows}})
        .toJson(QJsonDocument::Indented);
}

void MemTable::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // isNull holds only when parsing failed. A document that parses but is not an object has no
    // "rows" array and is refused below.
    if (doc.isNull())
        throw Error(QStringLiteral("not a JSON data set (%1)").arg(parseError.errorString()));
    const QJsonArray fieldList = doc.object().value(QStringLiteral("fields")).toArray();
    const QJsonValue rowsValue = doc.object().value(QStringLiteral("rows"));
    // The "size" of each field is not compared, only the count, names and kinds.
    bool sameFields = fieldList.size() == qsizetype(declared_.size()) && rowsValue.isArray();
    for (qsizetype i = 0; sameFields && i < fieldList.size(); ++i) {
        const QJsonObject o = fieldList[i].toObject();
        sameFields = o.value(QStringLiteral("name")).toString() == declared_[size_t(i)].name
                     && o.value(QStringLiteral("kind")).toString() == QLatin1String(kindKey(declared_[size_t(i)].kind));
    }
    if (!sameFields)
        throw Error(QStringLiteral("the data set does not hold the expected fields"));

    // Filled aside and passed to setRows only once every row has loaded, so a throw below leaves
    // the shown rows untouched.
    Table table(declared_);
    size_t rows = 0;
    for (const QJsonValue &rowValue : rowsValue.toArray()) {
        if (!rowValue.isObject())
            throw Error(QStringLiteral("a row is not a JSON object"));
        const QJsonObject o = rowValue.toObject();
        // Counted before the values, so an error names the row counting from 1.
        ++rows;
        for (size_t c = 0; c < declared_.size(); ++c)
            if (!appendJsonValue(table.column(int(c)), o.value(declared_[c].name)))
                throw Error(QStringLiteral("the value of '%1' in row %2 is not a %3")
                                .arg(declared_[c].name, QString::number(rows), kindName(declared_[c].kind)));
    }
    // Sets the row count once every column holds all its values.
    table.commitRows(rows);
    setRows(std::move(table));
}

void MemTable::saveToFile(const QString &path)
{
    // Posts an edit or insert still pending, so that the saved file holds it.
    if (state() == State::Edit || state() == State::Insert)
        post();
    writeWholeFile(path, toJson());
}

void MemTable::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()), ErrorKind::File);
    try {
        fromJson(file.readAll());
    } catch (const Error &e) {
        throw Error(QStringLiteral("Cannot load %1: %2").arg(path, e.message()), ErrorKind::File);
    }
}

} // namespace wms
