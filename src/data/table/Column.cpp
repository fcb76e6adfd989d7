/*
 * Stores one table column in flat buffers chosen by its kind: Integer and Date in i32_, BigInt and
 * DateTime in i64_, Float in f64_, Boolean in u8_, and texts as an offset and a length into one
 * byte arena. Every append goes through push, which adds a null flag and one zeroed slot of the
 * kind's buffer, so that row r is entry r of both. size() is the length of null_. The specific
 * append then overwrites the new slot. value and setValue convert between the stored form and
 * QVariant through DateCodec's day numbers and microseconds.
 */
#include "data/table/Column.h"

#include "data/table/DateCodec.h"
#include "data/table/Error.h"

#include <QDateTime>

namespace wms {

void Column::reserve(size_t rows)
{
    // Only the buffers that this kind uses grow.
    null_.reserve(rows);
    switch (kind_) {
    case FieldKind::Integer:
    case FieldKind::Date: i32_.reserve(rows); break;
    case FieldKind::BigInt:
    case FieldKind::DateTime: i64_.reserve(rows); break;
    case FieldKind::Float: f64_.reserve(rows); break;
    case FieldKind::Boolean: u8_.reserve(rows); break;
    case FieldKind::Text:
    case FieldKind::LongText:
        textOffset_.reserve(rows);
        textLength_.reserve(rows);
        break;
    }
}

void Column::shrinkToFit()
{
    // The buffers this kind does not use stay empty, so shrinking all of them costs nothing extra.
    null_.shrinkToFit();
    i32_.shrinkToFit();
    i64_.shrinkToFit();
    f64_.shrinkToFit();
    u8_.shrinkToFit();
    textOffset_.shrinkToFit();
    textLength_.shrinkToFit();
    arena_.shrinkToFit();
}

void Column::push()
{
    null_.push_back(0);
    switch (kind_) {
    case FieldKind::Integer:
    case FieldKind::Date: i32_.push_back(0); break;
    case FieldKind::BigInt:
    case FieldKind::DateTime: i64_.push_back(0); break;
    case FieldKind::Float: f64_.push_back(0); break;
    case FieldKind::Boolean: u8_.push_back(0); break;
    case FieldKind::Text:
    case FieldKind::LongText:
        // A null or empty text row still gets an offset at the arena's end and a length of 0, so
        // textAt gives an empty view.
        textOffset_.push_back(arena_.size());
        textLength_.push_back(0);
        break;
    }
}

void Column::appendNull()
{
    push();
    null_.back() = 1;
}

void Column::appendText(std::string_view v)
{
    push();
    textOffset_.back() = arena_.size();
    textLength_.back() = uint32_t(v.size());
    arena_.append(v.data(), v.size());
}

void Column::appendFrom(const Column &other, size_t row)
{
    // A null is copied as a null before any buffer is read.
    if (other.isNull(row)) {
        appendNull();
        return;
    }
    switch (kind_) {
    case FieldKind::Integer:
    case FieldKind::Date: appendInt32(other.int32At(row)); break;
    case FieldKind::BigInt:
    case FieldKind::DateTime: appendInt64(other.int64At(row)); break;
    case FieldKind::Float: appendFloat(other.floatAt(row)); break;
    case FieldKind::Boolean: appendBool(other.boolAt(row)); break;
    case FieldKind::Text:
    case FieldKind::LongText: appendText(other.textAt(row)); break;
    }
}

QVariant Column::value(size_t row) const
{
    if (isNull(row))
        return {};
    switch (kind_) {
    case FieldKind::Integer: return i32_[row];
    // Dates are stored as days since 1970-01-01, and date-times as microseconds; a QDateTime keeps
    // only their milliseconds.
    case FieldKind::Date: return fromDayNumber(i32_[row]);
    case FieldKind::BigInt: return qlonglong(i64_[row]);
    case FieldKind::DateTime: return fromMicros(i64_[row]);
    case FieldKind::Float: return f64_[row];
    case FieldKind::Boolean: return u8_[row] != 0;
    case FieldKind::Text:
    case FieldKind::LongText: {
        const auto t = textAt(row);
        // Text is stored as UTF-8 bytes, as they arrived.
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    }
    return {};
}

void Column::setValue(size_t row, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        // The old value stays in the buffer; the null mask hides it.
        null_[row] = 1;
        return;
    }
    bool ok = true;
    switch (kind_) {
    case FieldKind::Integer: i32_[row] = value.toInt(&ok); break;
    case FieldKind::BigInt: i64_[row] = value.toLongLong(&ok); break;
    case FieldKind::Float: f64_[row] = value.toDouble(&ok); break;
    case FieldKind::Boolean: u8_[row] = value.toBool() ? 1 : 0; break;
    case FieldKind::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        ok = d.isValid();
        i32_[row] = toDayNumber(d);
        break;
    }
    case FieldKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        ok = dt.isValid();
        i64_[row] = toMicros(dt);
        break;
    }
    case FieldKind::Text:
    case FieldKind::LongText: {
        // The old bytes stay in the arena; edits are rare beside the fetched rows.
        const QByteArray utf8 = value.toString().toUtf8();
        textOffset_[row] = arena_.size();
        textLength_[row] = uint32_t(utf8.size());
        arena_.append(utf8.constData(), size_t(utf8.size()));
        break;
    }
    }
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), kindName(kind_)));
    // The mask is cleared only after the conversion succeeded, so a failed set on a null row
    // leaves that row null.
    null_[row] = 0;
}

size_t Column::memoryBytes() const
{
    // Counts reserved capacity, not rows in use, at each buffer's element size: 1 byte for flags
    // and booleans, 4 for int32 and lengths, 8 for int64, doubles and offsets.
    return null_.capacity() + i32_.capacity() * 4 + i64_.capacity() * 8 + f64_.capacity() * 8
           + u8_.capacity() + textOffset_.capacity() * 8 + textLength_.capacity() * 4 + arena_.capacity();
}

} // namespace wms
