#pragma once

#include "data/table/Column.h"
#include "data/table/FieldDef.h"

#include <vector>

namespace wms {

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
