#pragma once

#include "data/DateCodec.h"
#include "data/Field.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace wms {

// A growable array of plain values whose storage grows with realloc: a large
// block is remapped instead of copied, and pages not yet written take no
// memory, so filling it to a size not known in advance never holds two copies.
template <typename T> class GrowBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowBuffer() = default;
    GrowBuffer(const GrowBuffer &other) { *this = other; }
    GrowBuffer(GrowBuffer &&other) noexcept { swap(other); }
    GrowBuffer &operator=(const GrowBuffer &other)
    {
        if (this != &other) {
            size_ = 0;
            append(other.data_, other.size_);
        }
        return *this;
    }
    GrowBuffer &operator=(GrowBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~GrowBuffer() { std::free(data_); }

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    const T *data() const { return data_; }
    T &operator[](size_t i) { return data_[i]; }
    const T &operator[](size_t i) const { return data_[i]; }
    T &back() { return data_[size_ - 1]; }

    void push_back(T value)
    {
        if (size_ == capacity_)
            grow(size_ + 1);
        data_[size_++] = value;
    }
    void append(const T *values, size_t count)
    {
        if (size_ + count > capacity_)
            grow(size_ + count);
        if (count > 0)
            std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    void reserve(size_t count)
    {
        if (count > capacity_)
            setCapacity(count);
    }
    void shrinkToFit() { setCapacity(size_); }

private:
    void swap(GrowBuffer &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    void grow(size_t needed) { setCapacity(std::max(needed, capacity_ * 2 + 64 / sizeof(T))); }
    void setCapacity(size_t count)
    {
        if (count == capacity_)
            return;
        if (count == 0) {
            std::free(data_);
            data_ = nullptr;
        } else if (void *grown = std::realloc(data_, count * sizeof(T))) {
            data_ = static_cast<T *>(grown);
        } else {
            throw std::bad_alloc();
        }
        capacity_ = count;
    }

    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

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
    void shrinkToFit(); // once filled: gives back what growing set aside
    // A table of these rows alone, in this order: for a few rows of many,
    // far less than a copy of the whole.
    Table copyOfRows(const std::vector<uint32_t> &rows) const;
    size_t memoryBytes() const;

private:
    FieldDefs fields_;
    std::vector<Column> columns_;
    size_t rows_ = 0;
};

} // namespace wms
