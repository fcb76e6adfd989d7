#pragma once

#include <QString>
#include <memory>

// The tree a filter text parses into, which the bind step reads.
namespace wms::filter {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// The comparison that holds when the two sides swap places.
inline Op flip(Op op)
{
    switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Gt: return Op::Lt;
    case Op::Le: return Op::Ge;
    case Op::Ge: return Op::Le;
    default: return op;
    }
}

struct Operand {
    enum Kind { Field, Text, Number, True, False, Null } kind = Null;
    QString text; // field name, text, or the number as written
    double number = 0;
};

struct Node {
    enum Type { Or, And, Not, Compare, Like, IsNull, Single } type = Single;
    std::unique_ptr<Node> left, right;
    Operand a, b;
    Op op = Op::Eq;
    bool negate = false; // is not null
};

} // namespace wms::filter
