#pragma once

#include "data/table/Table.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <vector>

namespace wms {

namespace filter {
struct Node;
struct BoundNode;
} // namespace filter

// A filter bound to a table's fields: names resolved and literals converted
// to the fields' kinds, so that evaluating it looks nothing up and cannot fail.
class BoundFilter {
public:
    // Indexes of the rows that pass, in table order. The table has the fields
    // the filter was bound to.
    std::vector<uint32_t> select(const Table &table) const;
    // Whether it was bound with these, so that binding again would change nothing.
    bool boundTo(const FieldDefs &fields, bool caseInsensitive, const QLocale &locale) const;

private:
    friend class FilterExpr;

    std::shared_ptr<const filter::BoundNode> root_; // none: every row passes
    FieldDefs fields_;
    bool caseInsensitive_ = false;
    QLocale locale_;
};

// A local filter text, parsed once, then bound to the fields it filters.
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

    // Throws Error when the text names a field that is not among the fields,
    // compares a field with a value of the wrong kind or takes a field that
    // is not a Boolean for a condition.
    BoundFilter bind(const FieldDefs &fields, bool caseInsensitive, const QLocale &locale = QLocale()) const;

private:
    std::shared_ptr<const filter::Node> root_;
};

} // namespace wms
