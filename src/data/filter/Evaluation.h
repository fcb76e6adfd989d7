#pragma once

#include "data/filter/Syntax.h"
#include "data/table/Table.h"

#include <QVariant>
#include <cstring>
#include <memory>

// What a filter becomes once bound: a tree of tests evaluated over a block of
// rows at a time, one virtual call per node and block, the per-row tests inlined.
namespace wms::filter {

template <typename T> bool holds(Op op, T a, T b)
{
    switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Gt: return a > b;
    case Op::Le: return a <= b;
    case Op::Ge: return a >= b;
    }
    return false;
}

inline bool holdsOrder(Op op, int order) { return holds(op, order, 0); }

// Field with field or literal with literal: the rare general case goes
// through QVariant. withNull: one side is the Null literal.
bool holdsGeneral(Op op, QVariant a, QVariant b, bool withNull, bool ci);

// A bound condition.
struct BoundNode {
    virtual ~BoundNode() = default;
    // out[i] becomes 1 when row begin + i passes, else 0.
    virtual void eval(const Table &table, size_t begin, size_t end, uint8_t *out) const = 0;
};

using Bound = std::unique_ptr<const BoundNode>;

class Constant final : public BoundNode {
public:
    explicit Constant(bool value) : value_(value) {}
    void eval(const Table &, size_t begin, size_t end, uint8_t *out) const override
    {
        std::memset(out, value_ ? 1 : 0, end - begin);
    }

private:
    bool value_;
};

// A test of each row of one column, inlined into the loop.
template <typename Test> class ColumnTest final : public BoundNode {
public:
    ColumnTest(int column, Test test) : column_(column), test_(std::move(test)) {}
    void eval(const Table &table, size_t begin, size_t end, uint8_t *out) const override
    {
        const Column &c = table.column(column_);
        const Test test = test_; // a local copy: the stores to out cannot change it
        for (size_t r = begin; r < end; ++r)
            out[r - begin] = test(c, r) ? 1 : 0;
    }

private:
    int column_;
    Test test_;
};

template <typename Test> Bound columnTest(int column, Test test)
{
    return std::make_unique<ColumnTest<Test>>(column, std::move(test));
}

// and, or; not when there is no right side.
class Logic final : public BoundNode {
public:
    Logic(Node::Type type, Bound left, Bound right = {})
        : type_(type), left_(std::move(left)), right_(std::move(right)) {}
    void eval(const Table &table, size_t begin, size_t end, uint8_t *out) const override;

private:
    Node::Type type_;
    Bound left_, right_;
};

// Two fields compared row by row.
class FieldPair final : public BoundNode {
public:
    FieldPair(int a, int b, Op op, bool ci) : a_(a), b_(b), op_(op), ci_(ci) {}
    void eval(const Table &table, size_t begin, size_t end, uint8_t *out) const override;

private:
    int a_, b_;
    Op op_;
    bool ci_;
};

} // namespace wms::filter
