#pragma once

#include "data/table/DateCodec.h" // the day numbers and microseconds of the date columns
#include "data/table/FieldDef.h"
#include "data/table/GrowBuffer.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <cstdint>
#include <string_view>

namespace wms {

// One typed column: a vector of the kind's own values, a null mask, and for
// texts one UTF-8 arena with an offset and a length per row.
class Column {
public:
    explicit Column(FieldKind kind) : kind_(kind) {}

    FieldKind kind() const { return kind_; }
    size_t size() const { return null_.size(); }
    void reserve(size_t rows);
    void shrinkToFit();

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
    // The value of another column of this kind at that row, or its lack of one.
    void appendFrom(const Column &other, size_t row);

    QVariant value(size_t row) const;
    // Stores a value converted to the column's kind; an invalid QVariant is no value.
    void setValue(size_t row, const QVariant &value);
    size_t memoryBytes() const;

private:
    void push();

    FieldKind kind_;
    GrowBuffer<uint8_t> null_;
    GrowBuffer<int32_t> i32_;
    GrowBuffer<int64_t> i64_;
    GrowBuffer<double> f64_;
    GrowBuffer<uint8_t> u8_;
    GrowBuffer<uint64_t> textOffset_;
    GrowBuffer<uint32_t> textLength_;
    GrowBuffer<char> arena_;
};

} // namespace wms
