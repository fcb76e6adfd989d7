/*
 * MemTable holds an in-memory data set whose declared field list (declared_) outlives closing.
 * open() starts an empty Table with those fields. toJson() and fromJson() move the rows to and
 * from a JSON object that holds a "fields" list and a "rows" array. fromJson() accepts only a
 * document whose fields match declared_ in name, kind and order, and it swaps in the new rows only
 * after every value has converted, so a throw leaves the current rows as they were. saveToFile()
 * and loadFromFile() add file access and put the path into error messages.
 */
#include "data/MemTable.h"

#include "data/Error.h"
#include "data/WholeFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace wms {

namespace {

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

// An invalid QVariant is written as JSON null. Dates and date-times are written as ISO text, which
// fromJsonValue() reads back with the same formats.
QJsonValue toJsonValue(FieldKind kind, const QVariant &v)
{
    if (!v.isValid())
        return QJsonValue::Null;
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::BigInt: return QJsonValue(v.toLongLong());
    case FieldKind::Float: return v.toDouble();
    case FieldKind::Boolean: return v.toBool();
    case FieldKind::Date: return v.toDate().toString(Qt::ISODate);
    case FieldKind::DateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    case FieldKind::Text:
    case FieldKind::LongText: return v.toString();
    }
    return QJsonValue::Null;
}

// Sets ok to false when the JSON value has the wrong shape for the kind. A null or missing value
// gives an invalid QVariant with ok left true.
QVariant fromJsonValue(FieldKind kind, const QJsonValue &v, bool &ok)
{
    ok = true;
    if (v.isNull() || v.isUndefined())
        return {};
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::BigInt:
    case FieldKind::Float:
        ok = v.isDouble();
        // Integer kinds go through a double and are truncated by the qlonglong cast, so 2.7 is
        // stored as 2.
        return kind == FieldKind::Float ? QVariant(v.toDouble()) : QVariant(qlonglong(v.toDouble()));
    case FieldKind::Boolean: ok = v.isBool(); return v.toBool();
    case FieldKind::Date: {
        // A non-string JSON value gives an empty string here, which does not parse, so ok becomes
        // false.
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        ok = d.isValid();
        return d;
    }
    case FieldKind::DateTime: {
        const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        ok = d.isValid();
        return d;
    }
    case FieldKind::Text:
    case FieldKind::LongText: ok = v.isString(); return v.toString();
    }
    return {};
}

} // namespace

MemTable::MemTable(FieldDefs fields, QObject *parent) : DataSet(parent) { setFields(std::move(fields)); }

void MemTable::setFields(FieldDefs fields)
{
    declared_ = std::move(fields);
    // An open table is closed first, so rows laid out for the old fields never stay open under the
    // new list.
    if (isOpen())
        close();
    setFieldsOnly(declared_);
}

void MemTable::open()
{
    // Opening an already open table keeps its rows. Otherwise the table starts with zero rows of
    // the declared fields.
    if (!isOpen())
        setRows(Table(declared_));
}

bool MemTable::locate(const QString &fieldName, const QVariant &value)
{
    const int col = fieldIndex(fieldName);
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant v = valueAt(row, col);
        // A null search value matches only a null cell, and a non-null value never matches a null
        // cell. Non-null values are compared with QVariant ==. The first match in row order
        // becomes the current record.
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
    for (int row = 0; row < recordCount(); ++row) {
        QJsonObject o;
        for (size_t c = 0; c < declared_.size(); ++c)
            o.insert(declared_[c].name, toJsonValue(declared_[c].kind, valueAt(row, int(c))));
        rows.append(o);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("fields"), fieldList}, {QStringLiteral("rows"), rows}})
        .toJson(QJsonDocument::Indented);
}

void MemTable::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        throw Error(QStringLiteral("not a JSON data set (%1)").arg(parseError.errorString()));
    const QJsonArray fieldList = doc.object().value(QStringLiteral("fields")).toArray();
    const QJsonValue rowsValue = doc.object().value(QStringLiteral("rows"));
    // The field count must equal the declared count and "rows" must be an array, or the loop below
    // is skipped and the load fails.
    bool sameFields = fieldList.size() == qsizetype(declared_.size()) && rowsValue.isArray();
    for (qsizetype i = 0; sameFields && i < fieldList.size(); ++i) {
        const QJsonObject o = fieldList[i].toObject();
        sameFields = o.value(QStringLiteral("name")).toString() == declared_[size_t(i)].name
                     && o.value(QStringLiteral("kind")).toString() == QLatin1String(kindKey(declared_[size_t(i)].kind));
    }
    if (!sameFields)
        throw Error(QStringLiteral("the data set does not hold the expected fields"));

    Table table(declared_);
    for (const QJsonValue &rowValue : rowsValue.toArray()) {
        if (!rowValue.isObject())
            throw Error(QStringLiteral("a row is not a JSON object"));
        const QJsonObject o = rowValue.toObject();
        const size_t row = table.appendRow();
        for (size_t c = 0; c < declared_.size(); ++c) {
            bool ok = false;
            // A field name missing from a row object reads as undefined, so the cell is stored as
            // null.
            const QVariant v = fromJsonValue(declared_[c].kind, o.value(declared_[c].name), ok);
            if (!ok)
                throw Error(QStringLiteral("the value of '%1' in row %2 is not a %3")
                                .arg(declared_[c].name, QString::number(row + 1), kindName(declared_[c].kind)));
            table.column(int(c)).setValue(row, v);
        }
    }
    setRows(std::move(table));
}

void MemTable::saveToFile(const QString &path)
{
    // A record still being edited or inserted is posted first, so its values reach the file.
    if (state() == State::Edit || state() == State::Insert)
        post();
    writeWholeFile(path, toJson());
}

void MemTable::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    try {
        fromJson(file.readAll());
    } catch (const Error &e) {
        // Every parse or format Error is rethrown with the file path in front of its message.
        throw Error(QStringLiteral("Cannot load %1: %2").arg(path, e.message()));
    }
}

} // namespace wms
