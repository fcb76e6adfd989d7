#pragma once

#include "data/Table.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <vector>

namespace wms {

struct FilterNode;

// A local filter text, parsed once and evaluated over a table's typed columns.
// Grammar: comparisons (= <> != < > <= >=), like with % and _, is [not] null,
// and, or, not, parentheses; operands are field names, 'texts' with '' for a
// quote, numbers, True, False and Null ("= Null" tests for no value). A quoted
// text compared with a date or date-time field is read in the locale's short
// date format; a date-time compared with a whole day matches that whole day.
class FilterExpr {
public:
    // Throws Error with the position of the fault for a malformed text.
    static FilterExpr parse(const QString &text);

    FilterExpr();
    FilterExpr(FilterExpr &&) noexcept;
    FilterExpr &operator=(FilterExpr &&) noexcept;
    ~FilterExpr();

    bool isEmpty() const { return !root_; }

    // Indexes of the rows that pass, in table order. Throws Error when the
    // text names a field the table lacks or compares a field with a value of
    // the wrong kind.
    std::vector<uint32_t> select(const Table &table, bool caseInsensitive,
                                 const QLocale &locale = QLocale()) const;
    // Whether one row passes; the same rules as select().
    bool matches(const Table &table, size_t row, bool caseInsensitive,
                 const QLocale &locale = QLocale()) const;

private:
    std::shared_ptr<const FilterNode> root_;
};

} // namespace wms
