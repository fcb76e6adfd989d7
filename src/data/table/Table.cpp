/*
 * Builds a table with one Column per FieldDef, in the same order. It grows the table a row at a
 * time or reserves for many rows. It also copies chosen rows into a new table and adds up the
 * columns' memory.
 */
#include "data/table/Table.h"

#include "data/table/Error.h"

namespace wms {

Table::Table(FieldDefs fields) : fields_(std::move(fields))
{
    columns_.reserve(fields_.size());
    for (const auto &f : fields_)
        columns_.emplace_back(f.kind);
}

int Table::indexOf(const QString &fieldName) const
{
    // Matches names without regard to case and returns the first match.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

size_t Table::appendRow()
{
    for (auto &c : columns_)
        c.appendNull();
    // Every column gets a null first, so all columns stay as long as the row count, and the new
    // row's index is the count before it.
    return rows_++;
}

void Table::reserve(size_t rows)
{
    for (auto &c : columns_)
        c.reserve(rows);
}

void Table::shrinkToFit()
{
    for (auto &c : columns_)
        c.shrinkToFit();
}

Table Table::copyOfRows(const std::vector<uint32_t> &rows) const
{
    Table copy(fields_);
    copy.reserve(rows.size());
    // Copies column by column, so each source column is read in one pass. Each index in rows must
    // be below rowCount(), and an index given twice is copied twice.
    for (size_t c = 0; c < columns_.size(); ++c)
        for (const uint32_t r : rows)
            copy.columns_[c].appendFrom(columns_[c], r);
    copy.rows_ = rows.size();
    return copy;
}

size_t Table::memoryBytes() const
{
    size_t total = 0;
    for (const auto &c : columns_)
        total += c.memoryBytes();
    return total;
}

} // namespace wms
