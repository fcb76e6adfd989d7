/*
 * Evaluates bound filter nodes over a block of rows, each node writing a mask of 0s and 1s.
 * holdsGeneral is the QVariant-based comparison for cases whose types are not fixed at bind time.
 * FieldPair uses it row by row, and binding uses it once for a pair of literals. Logic fills out
 * from its left child, then merges the right child's mask into it or inverts it.
 */
#include "data/filter/Evaluation.h"

#include <vector>

namespace wms::filter {

bool holdsGeneral(Op op, QVariant a, QVariant b, bool withNull, bool ci)
{
    if (withNull) {
        const bool bothNull = a.isNull() && b.isNull();
        // Against Null only = and <> mean anything, and Null = Null holds.
        return op == Op::Eq ? bothNull : op == Op::Ne ? !bothNull : false;
    }
    if (a.isNull() || b.isNull())
        return false;
    if (ci && a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        a = a.toString().toCaseFolded();
        b = b.toString().toCaseFolded();
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    // Values that QVariant cannot order never match.
    if (order == QPartialOrdering::Unordered)
        return false;
    return holdsOrder(op, order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0);
}

void Logic::eval(const Table &table, size_t begin, size_t end, uint8_t *out) const
{
    const size_t count = end - begin;
    // Both children are always evaluated over the whole block, with no short circuit.
    left_->eval(table, begin, end, out);
    if (!right_) {
        for (size_t i = 0; i < count; ++i)
            out[i] ^= 1;
        return;
    }
    std::vector<uint8_t> right(count);
    right_->eval(table, begin, end, right.data());
    if (type_ == Node::Or)
        for (size_t i = 0; i < count; ++i)
            out[i] |= right[i];
    else
        for (size_t i = 0; i < count; ++i)
            out[i] &= right[i];
}

void FieldPair::eval(const Table &table, size_t begin, size_t end, uint8_t *out) const
{
    const Column &a = table.column(a_), &b = table.column(b_);
    for (size_t r = begin; r < end; ++r)
        out[r - begin] = holdsGeneral(op_, a.value(r), b.value(r), false, ci_) ? 1 : 0;
}

} // namespace wms::filter
