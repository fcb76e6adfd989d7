#pragma once

#include "data/Field.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wms {

// Days since 1970-01-01 for dates; microseconds since 1970-01-01 00:00 of the
// wall clock (no time zone) for date-times, as the server's timestamp holds them.
int32_t toDayNumber(const QDate &date);
QDate fromDayNumber(int32_t day);
int64_t toMicros(const QDateTime &dateTime);
QDateTime fromMicros(int64_t micros);
constexpr int64_t microsPerDay = 86400LL * 1000000LL;

// One typed column: a vector of the kind's own values, a null mask, and for
// texts one UTF-8 arena with an offset and a length per row.
class Column {
public:
    explicit Column(FieldKind kind) : kind_(kind) {}

    FieldKind kind() const { return kind_; }
    size_t size() const { return null_.size(); }
    void reserve(size_t rows);
    void reserveText(size_t bytes) { arena_.reserve(arena_.size() + bytes); }

    bool isNull(size_t row) const { return null_[row] != 0; }
    int32_t int32At(size_t row) const { return i32_[row]; } // Integer, Date
    int64_t int64At(size_t row) const { return i64_[row]; } // BigInt, DateTime
    double floatAt(size_t row) const { return f64_[row]; }
    bool boolAt(size_t row) const { return u8_[row] != 0; }
    std::string_view textAt(size_t row) const
    { return {arena_.data() + textOffset_[row], textLength_[row]}; }

    void appendNull();
    void appendInt32(int32_t v) { push(); i32_.back() = v; }
    void appendInt64(int64_t v) { push(); i64_.back() = v; }
    void appendFloat(double v) { push(); f64_.back() = v; }
    void appendBool(bool v) { push(); u8_.back() = v ? 1 : 0; }
    void appendText(std::string_view v);

    QVariant value(size_t row) const;
    // Stores a value converted to the column's kind; an invalid QVariant is no value.
    void setValue(size_t row, const QVariant &value);
    size_t memoryBytes() const;

private:
    void push();

    FieldKind kind_;
    std::vector<uint8_t> null_;
    std::vector<int32_t> i32_;
    std::vector<int64_t> i64_;
    std::vector<double> f64_;
    std::vector<uint8_t> u8_;
    std::vector<uint64_t> textOffset_;
    std::vector<uint32_t> textLength_;
    std::string arena_;
};

// Rows of typed columns, one column per field.
class Table {
public:
    Table() = default;
    explicit Table(FieldDefs fields);

    const FieldDefs &fields() const { return fields_; }
    size_t rowCount() const { return rows_; }
    int columnCount() const { return int(columns_.size()); }
    const Column &column(int i) const { return columns_[size_t(i)]; }
    Column &column(int i) { return columns_[size_t(i)]; }
    int indexOf(const QString &fieldName) const; // -1 when absent

    size_t appendRow(); // a row of no values; returns its index
    void commitRows(size_t rows) { rows_ = rows; } // after filling columns directly
    void reserve(size_t rows);
    size_t memoryBytes() const;

private:
    FieldDefs fields_;
    std::vector<Column> columns_;
    size_t rows_ = 0;
};

} // namespace wms
