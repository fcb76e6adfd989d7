/*
 * Turns a parsed filter tree into a tree of bound tests, built by recursive descent in bindNode.
 * Binding carries the fields, case setting and locale through the recursion by reference, so it
 * lives only for one call to bind; each test captures what it needs by value. A field compared
 * with a literal goes, by the field's kind, to a typed binder. That binder converts the literal
 * once and captures it in a per-row lambda. Field pairs become FieldPair, and literal pairs are
 * decided at once as a Constant. Faults throw Error as they are met, left operand first.
 */
#include "data/filter/Bind.h"

#include "data/filter/LikePattern.h"
#include "data/filter/TextValue.h"
#include "data/table/DateCodec.h"
#include "data/table/Error.h"
#include "data/table/TextForms.h"

namespace wms::filter {

namespace {

struct Binding {
    const FieldDefs &fields;
    bool ci;
    const QLocale &locale;
};

// Matches names without regard to case; among names that differ only in case, the first one wins.
int fieldIndex(const Binding &b, const QString &name)
{
    for (size_t i = 0; i < b.fields.size(); ++i)
        if (b.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw Error(QStringLiteral("Field '%1' not found").arg(name));
}

[[noreturn]] void kindMismatch(const FieldDef &f, const Operand &o)
{
    // Shows the literal as it was written, with texts in quotes.
    const QString shown = o.kind == Operand::True ? QStringLiteral("True")
                          : o.kind == Operand::False ? QStringLiteral("False")
                          : o.kind == Operand::Text ? QLatin1Char('\'') + o.text + QLatin1Char('\'')
                                                    : o.text;
    throw Error(QStringLiteral("Filter: %1 cannot be compared with the %2 field '%3'")
                    .arg(shown, kindName(f.kind), f.name));
}

QVariant literalValue(const Operand &o)
{
    switch (o.kind) {
    case Operand::Text: return o.text;
    case Operand::Number: return o.number;
    case Operand::True: return true;
    case Operand::False: return false;
    // Null, and any kind not listed, gives a null QVariant.
    default: return {};
    }
}

Bound bindText(const Binding &b, int col, Op op, const Operand &lit)
{
    QString text = lit.text;
    // A Boolean literal meets a text field as its formatted text.
    if (lit.kind == Operand::True || lit.kind == Operand::False)
        text = formatBool(lit.kind == Operand::True);
    return columnTest(col, [op, value = TextValue(text, b.ci)](const Column &c, size_t r) {
        // A null cell fails every operator, <> included.
        return !c.isNull(r) && holdsOrder(op, value.compare(c.textAt(r)));
    });
}

// A number, or a text that reads as one in the locale or as the program writes it.
Bound bindNumber(const Binding &b, int col, Op op, const Operand &lit)
{
    const FieldDef &f = b.fields[size_t(col)];
    double number = lit.number;
    if (lit.kind == Operand::Text) {
        bool ok = false;
        // Tries the locale's form first, then Qt's C-locale form, so a number written either way
        // reads.
        number = b.locale.toDouble(lit.text.trimmed(), &ok);
        if (!ok)
            number = lit.text.trimmed().toDouble(&ok);
        if (!ok)
            kindMismatch(f, lit);
    } else if (lit.kind != Operand::Number) {
        kindMismatch(f, lit);
    }
    if (f.kind == FieldKind::Float)
        return columnTest(col, [op, number](const Column &c, size_t r) { return !c.isNull(r) && holds(op, c.floatAt(r), number); });
    if (f.kind == FieldKind::Integer)
        return columnTest(col, [op, number](const Column &c, size_t r) { return !c.isNull(r) && holds(op, double(c.int32At(r)), number); });
    // BigInt cells are read as 64-bit values and widened the same way.
    return columnTest(col, [op, number](const Column &c, size_t r) { return !c.isNull(r) && holds(op, double(c.int64At(r)), number); });
}

Bound bindBoolean(const Binding &b, int col, Op op, const Operand &lit)
{
    int value = 0;
    if (lit.kind == Operand::True || lit.kind == Operand::False)
        value = lit.kind == Operand::True;
    else if (lit.kind == Operand::Number)
        value = lit.number != 0;
    else if (lit.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        value = 1;
    else if (lit.text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        kindMismatch(b.fields[size_t(col)], lit);
    return columnTest(col, [op, value](const Column &c, size_t r) { return !c.isNull(r) && holds(op, int(c.boolAt(r)), value); });
}

// A date-time field against a whole day: the moments in [its start, the next day's start).
Bound bindWholeDay(int col, Op op, const QDate &day)
{
    // For example, day number 10 gives [10 × microsPerDay, 11 × microsPerDay). Le takes every
    // moment before the next day starts, and Gt every moment from then on.
    const int64_t from = int64_t(toDayNumber(day)) * microsPerDay, to = from + microsPerDay;
    return columnTest(col, [op, from, to](const Column &c, size_t r) {
        if (c.isNull(r))
            return false;
        const int64_t v = c.int64At(r);
        switch (op) {
        case Op::Eq: return v >= from && v < to;
        case Op::Ne: return v < from || v >= to;
        case Op::Lt: return v < from;
        case Op::Le: return v < to;
        case Op::Gt: return v >= to;
        case Op::Ge: return v >= from;
        }
        return false;
    });
}

// A quoted text in the locale's short date format, or a date and time.
Bound bindDateOrMoment(const Binding &b, int col, Op op, const Operand &lit)
{
    const FieldDef &f = b.fields[size_t(col)];
    if (lit.kind != Operand::Text)
        kindMismatch(f, lit);
    const QDate day = parseDate(lit.text, b.locale);
    // A date field takes only a date, compared as day numbers.
    if (f.kind == FieldKind::Date) {
        if (!day.isValid())
            kindMismatch(f, lit);
        return columnTest(col, [op, d = toDayNumber(day)](const Column &c, size_t r) {
            return !c.isNull(r) && holds(op, c.int32At(r), d);
        });
    }
    // A date-time field compared with a date alone matches that whole day.
    if (day.isValid())
        return bindWholeDay(col, op, day);
    // Otherwise the text must carry a time, compared to the microsecond.
    const QDateTime moment = parseDateTime(lit.text, b.locale);
    if (!moment.isValid())
        kindMismatch(f, lit);
    return columnTest(col, [op, m = toMicros(moment)](const Column &c, size_t r) {
        return !c.isNull(r) && holds(op, c.int64At(r), m);
    });
}

Bound bindFieldLiteral(const Binding &b, int col, Op op, const Operand &lit)
{
    if (lit.kind == Operand::Null) {
        // Only = and <> mean anything against Null; any other operator never matches.
        if (op != Op::Eq && op != Op::Ne)
            return std::make_unique<Constant>(false);
        // = Null passes null cells, and <> Null passes the others.
        return columnTest(col, [wantNull = op == Op::Eq](const Column &c, size_t r) { return c.isNull(r) == wantNull; });
    }
    switch (b.fields[size_t(col)].kind) {
    case FieldKind::Text:
    case FieldKind::LongText: return bindText(b, col, op, lit);
    case FieldKind::Integer:
    case FieldKind::BigInt:
    case FieldKind::Float: return bindNumber(b, col, op, lit);
    case FieldKind::Boolean: return bindBoolean(b, col, op, lit);
    case FieldKind::Date:
    case FieldKind::DateTime: return bindDateOrMoment(b, col, op, lit);
    }
    return {};
}

Bound bindNode(const Binding &b, const Node &n)
{
    switch (n.type) {
    case Node::Or:
    case Node::And: {
        // The left side is bound into a local first. The evaluation order of function arguments is
        // unspecified, and the left side's fault must be the one thrown.
        Bound left = bindNode(b, *n.left);
        return std::make_unique<Logic>(n.type, std::move(left), bindNode(b, *n.right));
    }
    case Node::Not:
        return std::make_unique<Logic>(n.type, bindNode(b, *n.left));
    case Node::Single: {
        if (n.a.kind == Operand::True || n.a.kind == Operand::False)
            return std::make_unique<Constant>(n.a.kind == Operand::True);
        if (n.a.kind != Operand::Field)
            throw Error(QStringLiteral("Filter: '%1' is not a condition").arg(n.a.text));
        const int col = fieldIndex(b, n.a.text);
        if (b.fields[size_t(col)].kind != FieldKind::Boolean)
            throw Error(QStringLiteral("Filter: the field '%1' is not a Boolean").arg(n.a.text));
        // A bare Boolean field passes where it holds true; a null cell fails.
        return columnTest(col, [](const Column &c, size_t r) { return !c.isNull(r) && c.boolAt(r); });
    }
    case Node::IsNull: {
        if (n.a.kind != Operand::Field)
            return std::make_unique<Constant>((n.a.kind == Operand::Null) != n.negate);
        return columnTest(fieldIndex(b, n.a.text), [negate = n.negate](const Column &c, size_t r) { return c.isNull(r) != negate; });
    }
    case Node::Like: {
        // The pattern is built before the operand is checked.
        LikePattern pattern(n.b.text, b.ci);
        if (n.a.kind != Operand::Field)
            return std::make_unique<Constant>(pattern.matchText(literalValue(n.a).toString()));
        const int col = fieldIndex(b, n.a.text);
        if (isTextKind(b.fields[size_t(col)].kind))
            return columnTest(col, [pattern = std::move(pattern)](const Column &c, size_t r) {
                return !c.isNull(r) && pattern.match(c.textAt(r));
            });
        // Other kinds are matched on the text shown for the cell in the locale. The locale is
        // copied in because the Binding does not outlive bind.
        return columnTest(col, [pattern = std::move(pattern), locale = b.locale](const Column &c, size_t r) {
            return !c.isNull(r) && pattern.matchText(displayText(c, r, locale));
        });
    }
    case Node::Compare:
        if (n.a.kind == Operand::Field && n.b.kind != Operand::Field)
            return bindFieldLiteral(b, fieldIndex(b, n.a.text), n.op, n.b);
        if (n.b.kind == Operand::Field && n.a.kind != Operand::Field)
            return bindFieldLiteral(b, fieldIndex(b, n.b.text), flip(n.op), n.a);
        if (n.a.kind == Operand::Field) {
            // The first field is resolved before the second, so an unknown first name is the one
            // reported.
            const int a = fieldIndex(b, n.a.text);
            return std::make_unique<FieldPair>(a, fieldIndex(b, n.b.text), n.op, b.ci);
        }
        // Literal with literal is decided now; withNull is set when either side is Null.
        return std::make_unique<Constant>(holdsGeneral(n.op, literalValue(n.a), literalValue(n.b),
                                                       n.a.kind == Operand::Null || n.b.kind == Operand::Null, b.ci));
    }
    return {};
}

} // namespace

Bound bind(const Node &root, const FieldDefs &fields, bool caseInsensitive, const QLocale &locale)
{
    return bindNode(Binding{fields, caseInsensitive, locale}, root);
}

} // namespace wms::filter
