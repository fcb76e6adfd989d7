/*
 * Parses a textual row filter and evaluates it column by column over a table. Parser builds a tree
 * of FilterNodes by recursive descent: or binds loosest, then and, then not, then comparisons,
 * like and is null. bind() resolves field names and literal kinds against a field list into
 * BoundNodes, each filling a 0/1 mask for a block of rows. select() runs the bound root over the
 * table in blocks and collects the row numbers that pass. Parsing and binding throw Error with a
 * message for the user; a BoundFilter keeps the fields, case rule and locale it was bound with, so
 * boundTo() can tell whether it can be reused.
 */
#include "data/FilterExpr.h"

#include "data/Error.h"
#include "data/TextForms.h"
#include "data/Utf8.h"

#include <cstring>

namespace wms {

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Swaps the sides of an ordering so a literal on the left can be bound like one on the right: 5 <
// qty becomes qty > 5. Eq and Ne are symmetric and come back unchanged.
Op flip(Op op)
{
    switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Gt: return Op::Lt;
    case Op::Le: return Op::Ge;
    case Op::Ge: return Op::Le;
    default: return op;
    }
}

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

// Reads a three-way result (<0, 0, >0) as the relation it stands for: holdsOrder(Op::Le, -1) is
// true.
bool holdsOrder(Op op, int order) { return holds(op, order, 0); }

} // namespace

struct Operand {
    // A Number keeps its text as well, so a kind mismatch message shows it as written, minus sign
    // included.
    enum Kind { Field, Text, Number, True, False, Null } kind = Null;
    QString text; // field name, text, or the number as written
    double number = 0;
};

struct FilterNode {
    enum Type { Or, And, Not, Compare, Like, IsNull, Single } type = Single;
    std::unique_ptr<FilterNode> left, right;
    Operand a, b;
    Op op = Op::Eq;
    // Only IsNull nodes use negate.
    bool negate = false; // is not null
};

namespace {

// ---- parsing ----------------------------------------------------------

enum class Tok { End, Ident, Text, Number, LParen, RParen, Op, Minus };

struct Token {
    Tok type = Tok::End;
    QString text;
    // Start offset of the token in the source; error messages show it counted from 1.
    int pos = 0;
};

class Parser {
public:
    // Reading the first token here means tok_ always holds the token being looked at.
    explicit Parser(const QString &text) : src_(text) { advance(); }

    std::unique_ptr<FilterNode> parseAll()
    {
        auto node = parseOr();
        // Anything left after a whole expression, such as a stray ')', is an error.
        if (tok_.type != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(tok_.text));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // Faults found inside advance() report the position where the bad token starts, because
        // tok_.pos is set before it is read.
        throw Error(QStringLiteral("Invalid filter \"%1\": %2 at position %3").arg(src_, what, QString::number(tok_.pos + 1)));
    }

    bool isKeyword(const char *word) const
    {
        // Keywords are plain identifiers compared without regard to case, so AND, And and and are
        // the same.
        return tok_.type == Tok::Ident && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void advance()
    {
        const int n = int(src_.size());
        while (pos_ < n && src_[pos_].isSpace())
            ++pos_;
        tok_ = Token{};
        tok_.pos = pos_;
        if (pos_ >= n)
            return;
        const QChar c = src_[pos_];
        // A quote inside a text is written twice: 'O''Brien' gives O'Brien.
        if (c == QLatin1Char('\'')) {
            QString value;
            ++pos_;
            for (;;) {
                if (pos_ >= n)
                    fail(QStringLiteral("unterminated text"));
                if (src_[pos_] == QLatin1Char('\'')) {
                    if (pos_ + 1 < n && src_[pos_ + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                value += src_[pos_++];
            }
            tok_.type = Tok::Text;
            tok_.text = value;
            return;
        }
        // [ ] or " " enclose a field name taken verbatim, spaces included, up to the first closing
        // mark.
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const int end = int(src_.indexOf(close, pos_ + 1));
            if (end < 0)
                fail(QStringLiteral("unterminated field name"));
            tok_.type = Tok::Ident;
            tok_.text = src_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = pos_;
            while (pos_ < n && (src_[pos_].isLetterOrNumber() || src_[pos_] == QLatin1Char('_')))
                ++pos_;
            tok_.type = Tok::Ident;
            tok_.text = src_.mid(start, pos_ - start);
            return;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < n && src_[pos_ + 1].isDigit())) {
            const int start = pos_;
            while (pos_ < n && (src_[pos_].isDigit() || src_[pos_] == QLatin1Char('.')))
                ++pos_;
            // The exponent is taken only when a digit follows e, e+ or e-; otherwise the e starts
            // the next token.
            if (pos_ < n && (src_[pos_] == QLatin1Char('e') || src_[pos_] == QLatin1Char('E'))) {
                int p = pos_ + 1;
                if (p < n && (src_[p] == QLatin1Char('+') || src_[p] == QLatin1Char('-')))
                    ++p;
                if (p < n && src_[p].isDigit()) {
                    pos_ = p;
                    while (pos_ < n && src_[pos_].isDigit())
                        ++pos_;
                }
            }
            tok_.type = Tok::Number;
            tok_.text = src_.mid(start, pos_ - start);
            return;
        }
        ++pos_;
        tok_.text = c;
        switch (c.unicode()) {
        case '(': tok_.type = Tok::LParen; return;
        case ')': tok_.type = Tok::RParen; return;
        case '-': tok_.type = Tok::Minus; return;
        case '=': tok_.type = Tok::Op; return;
        case '<':
        case '>':
        case '!':
            // Two-character operators are <=, >=, <> and !=; < and > may stand alone, and a bare !
            // is refused.
            if (pos_ < n && (src_[pos_] == QLatin1Char('=') || (c == QLatin1Char('<') && src_[pos_] == QLatin1Char('>'))))
                tok_.text += src_[pos_++];
            if (tok_.text == QLatin1String("!"))
                fail(QStringLiteral("unexpected '!'"));
            tok_.type = Tok::Op;
            return;
        default: fail(QStringLiteral("unexpected '%1'").arg(c));
        }
    }

    std::unique_ptr<FilterNode> binary(FilterNode::Type type, std::unique_ptr<FilterNode> l,
                                       std::unique_ptr<FilterNode> r)
    {
        auto node = std::make_unique<FilterNode>();
        node->type = type;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    std::unique_ptr<FilterNode> parseOr()
    {
        // Left-associative: a or b or c becomes (a or b) or c. Each side comes from parseAnd, so
        // and binds tighter: a or b and c is a or (b and c).
        auto node = parseAnd();
        while (isKeyword("or")) {
            advance();
            node = binary(FilterNode::Or, std::move(node), parseAnd());
        }
        return node;
    }

    std::unique_ptr<FilterNode> parseAnd()
    {
        auto node = parseNot();
        while (isKeyword("and")) {
            advance();
            node = binary(FilterNode::And, std::move(node), parseNot());
        }
        return node;
    }

    // Guards the recursion against a pasted wall of parentheses or nots.
    void enter()
    {
        // depth_ is never lowered, so it counts every opening parenthesis and not in the text; the
        // 257th fails the parse.
        if (++depth_ > 256)
            fail(QStringLiteral("too deeply nested"));
    }

    std::unique_ptr<FilterNode> parseNot()
    {
        if (isKeyword("not")) {
            enter();
            advance();
            auto node = std::make_unique<FilterNode>();
            node->type = FilterNode::Not;
            // not applies only to the next not or primary, so not a = 1 and b negates only a = 1.
            node->left = parseNot();
            return node;
        }
        return parsePrimary();
    }

    std::unique_ptr<FilterNode> parsePrimary()
    {
        if (tok_.type == Tok::LParen) {
            enter();
            advance();
            auto node = parseOr();
            if (tok_.type != Tok::RParen)
                fail(QStringLiteral("')' expected"));
            advance();
            return node;
        }
        auto node = std::make_unique<FilterNode>();
        node->a = parseOperand();
        // After the first operand, the next token chooses the node: an operator, like, or is [not]
        // null. Anything else leaves the operand standing alone as a condition.
        if (tok_.type == Tok::Op) {
            const QString op = tok_.text;
            node->type = FilterNode::Compare;
            // Any operator not matched above is <> or !=, both meaning not equal.
            node->op = op == QLatin1String("=")    ? Op::Eq
                       : op == QLatin1String("<")  ? Op::Lt
                       : op == QLatin1String(">")  ? Op::Gt
                       : op == QLatin1String("<=") ? Op::Le
                       : op == QLatin1String(">=") ? Op::Ge
                                                   : Op::Ne;
            advance();
            node->b = parseOperand();
        } else if (isKeyword("like")) {
            advance();
            node->type = FilterNode::Like;
            node->b = parseOperand();
            // The pattern must be a quoted text; a field or a number after like is refused.
            if (node->b.kind != Operand::Text)
                fail(QStringLiteral("a quoted pattern expected after like"));
        } else if (isKeyword("is")) {
            advance();
            node->type = FilterNode::IsNull;
            if (isKeyword("not")) {
                node->negate = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("Null expected"));
            advance();
        } else {
            node->type = FilterNode::Single;
        }
        return node;
    }

    Operand parseOperand()
    {
        Operand o;
        bool negative = false;
        if (tok_.type == Tok::Minus) {
            negative = true;
            advance();
            // A minus is a sign for a number only, so -x and -'a' fail here.
            if (tok_.type != Tok::Number)
                fail(QStringLiteral("a number expected"));
        }
        switch (tok_.type) {
        case Tok::Text:
            o.kind = Operand::Text;
            o.text = tok_.text;
            break;
        case Tok::Number: {
            bool ok = false;
            o.kind = Operand::Number;
            o.number = tok_.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(tok_.text));
            if (negative)
                o.number = -o.number;
            // Example: -2.5 gives number -2.5 and text "-2.5".
            o.text = (negative ? QStringLiteral("-") : QString()) + tok_.text;
            break;
        }
        case Tok::Ident:
            // true, false and null are literals in any letter case.
            if (isKeyword("true"))
                o.kind = Operand::True;
            else if (isKeyword("false"))
                o.kind = Operand::False;
            else if (isKeyword("null"))
                o.kind = Operand::Null;
            else if (isKeyword("and") || isKeyword("or") || isKeyword("not") || isKeyword("like") || isKeyword("is"))
                fail(QStringLiteral("unexpected '%1'").arg(tok_.text));
            else {
                o.kind = Operand::Field;
                o.text = tok_.text;
            }
            break;
        case Tok::End: fail(QStringLiteral("unexpected end of text"));
        default: fail(QStringLiteral("unexpected '%1'").arg(tok_.text));
        }
        advance();
        return o;
    }

    QString src_;
    int pos_ = 0;
    int depth_ = 0;
    Token tok_;
};

// ---- binding and evaluation ---------------------------------------------

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Code points of a UTF-8 text (at most limit of them), case-folded when
// asked; reuses the buffer.
void decode(std::string_view s, bool fold, std::u32string &out, size_t limit = std::u32string::npos)
{
    // The buffer is cleared first, so earlier contents never leak into the result.
    out.clear();
    // Stops after limit code points, so a prefix match decodes only as much of a long value as the
    // pattern needs.
    for (size_t i = 0; i < s.size() && out.size() < limit;) {
        const char32_t cp = utf8::next(s, i);
        out.push_back(fold ? QChar::toCaseFolded(cp) : cp);
    }
}

std::u32string decoded(const QString &text, bool fold)
{
    std::u32string out;
    const QByteArray utf8 = text.toUtf8();
    decode({utf8.constData(), size_t(utf8.size())}, fold, out);
    return out;
}

// A text to compare with, prepared once for the fast ASCII path.
class TextValue {
public:
    // The text is kept three ways: as folded code points for the general path, as UTF-8 bytes
    // (lower-cased ASCII when ci) for the fast paths, and as a flag for whether it is all ASCII.
    TextValue(const QString &text, bool ci)
        : ci_(ci), folded_(decoded(text, ci)), utf8_(text.toUtf8().toStdString())
    {
        ascii_ = utf8::isAscii(utf8_);
        if (ci_)
            for (char &c : utf8_)
                c = lower(c);
    }

    // Order of v against this text: <0, 0, >0.
    int compare(std::string_view v) const
    {
        // Case-sensitive: UTF-8 byte order is code point order, so memcmp over the shorter length,
        // then the lengths, decide. "ab" comes before "abc".
        if (!ci_) {
            const int c = std::memcmp(v.data(), utf8_.data(), std::min(v.size(), utf8_.size()));
            return c != 0 ? c : (v.size() < utf8_.size() ? -1 : v.size() > utf8_.size() ? 1 : 0);
        }
        // When both sides are ASCII, v is lower-cased byte by byte against the pre-lowered text,
        // so "ABC" equals 'abc'.
        if (ascii_ && utf8::isAscii(v)) {
            const size_t n = std::min(v.size(), utf8_.size());
            for (size_t i = 0; i < n; ++i) {
                const char a = lower(v[i]), b = utf8_[i];
                if (a != b)
                    return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
            }
            return v.size() < utf8_.size() ? -1 : v.size() > utf8_.size() ? 1 : 0;
        }
        // Otherwise v is folded into a buffer that each thread reuses across rows, and the code
        // points are compared.
        thread_local std::u32string buffer;
        decode(v, true, buffer);
        return buffer.compare(folded_);
    }

private:
    bool ci_;
    std::u32string folded_;
    std::string utf8_; // lower-cased when ci_
    bool ascii_ = false;
};

// like: % any run of characters, _ exactly one.
class LikePattern {
public:
    LikePattern(const QString &pattern, bool ci) : ci_(ci), pattern_(decoded(pattern, ci))
    {
        // The shape is chosen once. No wildcard is Exact; a single trailing % with no _ is Prefix
        // ('AB%'); anything else is General ('A%B', '%AB', 'A_').
        const size_t percent = pattern_.find(U'%');
        const bool underscore = pattern_.find(U'_') != std::u32string::npos;
        if (!underscore && percent == std::u32string::npos)
            shape_ = Exact;
        else if (!underscore && percent == pattern_.size() - 1)
            shape_ = Prefix;
        if (shape_ != General) {
            asciiLiteral_ = true;
            // The literal is the pattern without its trailing %. Any code point of 0x80 or more
            // clears asciiLiteral_, so match() then uses the decoding paths.
            for (size_t i = 0; i < pattern_.size() - (shape_ == Prefix ? 1 : 0); ++i) {
                asciiLiteral_ = asciiLiteral_ && pattern_[i] < 0x80;
                literal_ += char(pattern_[i]);
            }
        }
    }

    bool match(std::string_view v) const
    {
        if (asciiLiteral_) {
            // Characters fold one to one, so a shorter text cannot match, and
            // while the bytes are ASCII they are the characters themselves.
            const size_t n = literal_.size();
            if (v.size() < n)
                return false;
            size_t i = 0;
            for (; i < n; ++i) {
                const char c = v[i];
                // A non-ASCII byte in v ends the fast path without a verdict, and the decoding
                // path below decides.
                if (static_cast<unsigned char>(c) >= 0x80)
                    break;
                if ((ci_ ? lower(c) : c) != literal_[i])
                    return false;
            }
            // The whole literal matched. A Prefix pattern needs nothing more, while an Exact one
            // needs v to end here: case-insensitively 'AB' matches "ab" but not "abc".
            if (i == n)
                return shape_ == Prefix || v.size() == n;
        }
        thread_local std::u32string buffer;
        if (shape_ == Prefix) { // only the characters the pattern spells out matter
            const size_t n = pattern_.size() - 1;
            // Only n code points are decoded, and fewer than n means the value is too short.
            decode(v, ci_, buffer, n);
            return buffer.size() == n && buffer.compare(0, n, pattern_, 0, n) == 0;
        }
        decode(v, ci_, buffer);
        return matchCodePoints(buffer);
    }

    bool matchText(const QString &value) const { return matchCodePoints(decoded(value, ci_)); }

private:
    bool matchCodePoints(const std::u32string &s) const
    {
        // Iterative wildcard match with one backtrack point per %.
        size_t si = 0, pi = 0, starS = 0;
        size_t starP = std::u32string::npos;
        const size_t sn = s.size(), pn = pattern_.size();
        // The loop steps on _ or an equal code point. At a % it records the %'s place and the
        // place in s. On a mismatch it retries with that % swallowing one more code point.
        // Example: pattern a%c on "abbc": % first takes nothing, b fails against c, then % takes
        // "b", then "bb", and c matches.
        while (si < sn) {
            if (pi < pn && (pattern_[pi] == U'_' || pattern_[pi] == s[si])) {
                ++si;
                ++pi;
            } else if (pi < pn && pattern_[pi] == U'%') {
                starP = pi++;
                starS = si;
            } else if (starP != std::u32string::npos) {
                pi = starP + 1;
                si = ++starS;
            } else {
                return false;
            }
        }
        // A trailing % can match nothing, so a% accepts "a".
        while (pi < pn && pattern_[pi] == U'%')
            ++pi;
        return pi == pn;
    }

    enum Shape { Exact, Prefix, General };
    bool ci_;
    std::u32string pattern_;
    Shape shape_ = General;
    std::string literal_; // the pattern without its %, when it is all ASCII
    bool asciiLiteral_ = false;
};

} // namespace

// A bound condition, evaluated over a block of rows at a time.
struct BoundNode {
    virtual ~BoundNode() = default;
    // out[i] becomes 1 when row begin + i passes, else 0.
    virtual void eval(const Table &table, size_t begin, size_t end, uint8_t *out) const = 0;
};

namespace {

using Bound = std::unique_ptr<const BoundNode>;

class Constant final : public BoundNode {
public:
    explicit Constant(bool value) : value_(value) {}
    void eval(const Table &, size_t begin, size_t end, uint8_t *out) const override
    {
        // Every row in the block gets the same value.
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
    // Deduces the test's type, so each lambda gets its own ColumnTest with the test inlined into
    // the row loop.
    return std::make_unique<ColumnTest<Test>>(column, std::move(test));
}

// and, or; not when there is no right side.
class Logic final : public BoundNode {
public:
    Logic(FilterNode::Type type, Bound left, Bound right = {})
        : type_(type), left_(std::move(left)), right_(std::move(right)) {}
    void eval(const Table &table, size_t begin, size_t end, uint8_t *out) const override
    {
        const size_t count = end - begin;
        left_->eval(table, begin, end, out);
        // With no right side this is not: masks hold only 0 or 1, so xor with 1 flips each.
        if (!right_) {
            for (size_t i = 0; i < count; ++i)
                out[i] ^= 1;
            return;
        }
        // The right side fills its own mask, which is then merged into out, | for or and & for
        // and. Both sides are evaluated for every row.
        std::vector<uint8_t> right(count);
        right_->eval(table, begin, end, right.data());
        if (type_ == FilterNode::Or)
            for (size_t i = 0; i < count; ++i)
                out[i] |= right[i];
        else
            for (size_t i = 0; i < count; ++i)
                out[i] &= right[i];
    }

private:
    FilterNode::Type type_;
    Bound left_, right_;
};

// Field with field or literal with literal: the rare general case goes
// through QVariant. withNull: one side is the Null literal.
bool holdsGeneral(Op op, QVariant a, QVariant b, bool withNull, bool ci)
{
    // With the Null literal on one side only = and <> mean something. Null = Null holds and a
    // value = Null does not; <, > and the like never hold.
    if (withNull) {
        const bool bothNull = a.isNull() && b.isNull();
        return op == Op::Eq ? bothNull : op == Op::Ne ? !bothNull : false;
    }
    // A null value on either side fails every comparison, = and <> included.
    if (a.isNull() || b.isNull())
        return false;
    // When case-insensitive, two texts are case-folded before QVariant compares them.
    if (ci && a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        a = a.toString().toCaseFolded();
        b = b.toString().toCaseFolded();
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    // Values QVariant cannot order fail every comparison, <> included.
    if (order == QPartialOrdering::Unordered)
        return false;
    return holdsOrder(op, order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0);
}

class FieldPair final : public BoundNode {
public:
    FieldPair(int a, int b, Op op, bool ci) : a_(a), b_(b), op_(op), ci_(ci) {}
    void eval(const Table &table, size_t begin, size_t end, uint8_t *out) const override
    {
        const Column &a = table.column(a_), &b = table.column(b_);
        // Each row reads both values as QVariants, the slowest path here, taken only when two
        // fields are compared.
        for (size_t r = begin; r < end; ++r)
            out[r - begin] = holdsGeneral(op_, a.value(r), b.value(r), false, ci_) ? 1 : 0;
    }

private:
    int a_, b_;
    Op op_;
    bool ci_;
};

struct Binding {
    const FieldDefs &fields;
    bool ci;
    const QLocale &locale;
};

// Names match without regard to case; the first match wins, and an unknown name throws.
int fieldIndex(const Binding &b, const QString &name)
{
    for (size_t i = 0; i < b.fields.size(); ++i)
        if (b.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw Error(QStringLiteral("Field '%1' not found").arg(name));
}

[[noreturn]] void kindMismatch(const FieldDef &f, const Operand &o)
{
    // Shows the literal as written: texts in quotes, True and False capitalised, numbers by their
    // text.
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
    default: return {};
    }
}

Bound bindFieldLiteral(const Binding &b, int col, Op op, const Operand &lit)
{
    const FieldDef &f = b.fields[size_t(col)];
    if (lit.kind == Operand::Null) {
        // field < Null and the other orderings never hold for any row.
        if (op != Op::Eq && op != Op::Ne)
            return std::make_unique<Constant>(false);
        // field = Null holds where the cell is null, field <> Null where it is not.
        return columnTest(col, [wantNull = op == Op::Eq](const Column &c, size_t r) { return c.isNull(r) == wantNull; });
    }
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::LongText: {
        QString text = lit.text;
        // A True or False literal against a text field compares with the text formatBool gives for
        // it.
        if (lit.kind == Operand::True || lit.kind == Operand::False)
            text = formatBool(lit.kind == Operand::True);
        // Each non-null cell is ordered against the prepared text: name < 'M' holds for "Ann",
        // since compare gives a negative result.
        return columnTest(col, [op, value = TextValue(text, b.ci)](const Column &c, size_t r) {
            return !c.isNull(r) && holdsOrder(op, value.compare(c.textAt(r)));
        });
    }
    case FieldKind::Integer:
    case FieldKind::BigInt:
    case FieldKind::Float: {
        double number = lit.number;
        if (lit.kind == Operand::Text) {
            bool ok = false;
            // A text against a number field is read in the filter's locale first, then in the C
            // form, both trimmed, so ' 12 ' works.
            number = b.locale.toDouble(lit.text.trimmed(), &ok);
            if (!ok)
                number = lit.text.trimmed().toDouble(&ok);
            if (!ok)
                kindMismatch(f, lit);
        } else if (lit.kind != Operand::Number) {
            kindMismatch(f, lit);
        }
        // Integer kinds are compared as doubles against the literal, so qty = 2.5 is false for
        // every row.
        if (f.kind == FieldKind::Float)
            return columnTest(col, [op, number](const Column &c, size_t r) { return !c.isNull(r) && holds(op, c.floatAt(r), number); });
        if (f.kind == FieldKind::Integer)
            return columnTest(col, [op, number](const Column &c, size_t r) { return !c.isNull(r) && holds(op, double(c.int32At(r)), number); });
        return columnTest(col, [op, number](const Column &c, size_t r) { return !c.isNull(r) && holds(op, double(c.int64At(r)), number); });
    }
    case FieldKind::Boolean: {
        int value = 0;
        // The literal becomes 0 or 1: True/False, any number (nonzero is 1), or the texts
        // 'true'/'false' in any case. flag > False then holds only for true cells.
        if (lit.kind == Operand::True || lit.kind == Operand::False)
            value = lit.kind == Operand::True;
        else if (lit.kind == Operand::Number)
            value = lit.number != 0;
        else if (lit.text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            value = 1;
        else if (lit.text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
            kindMismatch(f, lit);
        return columnTest(col, [op, value](const Column &c, size_t r) { return !c.isNull(r) && holds(op, int(c.boolAt(r)), value); });
    }
    case FieldKind::Date:
    case FieldKind::DateTime: {
        if (lit.kind != Operand::Text)
            kindMismatch(f, lit);
        // Only a text literal is accepted here; against a date field it must read as a date in the
        // locale.
        const QDate day = parseDate(lit.text, b.locale);
        if (f.kind == FieldKind::Date) {
            if (!day.isValid())
                kindMismatch(f, lit);
            return columnTest(col, [op, d = toDayNumber(day)](const Column &c, size_t r) {
                return !c.isNull(r) && holds(op, c.int32At(r), d);
            });
        }
        // A date against a date-time field stands for its whole day, from its midnight up to the
        // next one.
        if (day.isValid()) {
            // A whole day: [start, next start).
            const int64_t from = int64_t(toDayNumber(day)) * microsPerDay, to = from + microsPerDay;
            return columnTest(col, [op, from, to](const Column &c, size_t r) {
                if (c.isNull(r))
                    return false;
                const int64_t v = c.int64At(r);
                switch (op) {
                case Op::Eq: return v >= from && v < to;
                case Op::Ne: return v < from || v >= to;
                case Op::Lt: return v < from;
                // Le takes in the whole day: ts <= D holds up to the last microsecond of D, and ts
                // > D starts at the next midnight.
                case Op::Le: return v < to;
                case Op::Gt: return v >= to;
                case Op::Ge: return v >= from;
                }
                return false;
            });
        }
        // A text that is not a date is tried as a moment and compared to the microsecond.
        const QDateTime moment = parseDateTime(lit.text, b.locale);
        if (!moment.isValid())
            kindMismatch(f, lit);
        return columnTest(col, [op, m = toMicros(moment)](const Column &c, size_t r) {
            return !c.isNull(r) && holds(op, c.int64At(r), m);
        });
    }
    }
    return {};
}

// Checks in the order of the text, so that the first fault is the one reported.
Bound bindNode(const Binding &b, const FilterNode &n)
{
    switch (n.type) {
    case FilterNode::Or:
    case FilterNode::And: {
        // The left side is bound first, so when both sides name unknown fields the left one is
        // reported.
        Bound left = bindNode(b, *n.left);
        return std::make_unique<Logic>(n.type, std::move(left), bindNode(b, *n.right));
    }
    case FilterNode::Not:
        return std::make_unique<Logic>(n.type, bindNode(b, *n.left));
    case FilterNode::Single: {
        // A bare True or False is a constant. A bare field must be a Boolean, and it passes where
        // it is true and not null.
        if (n.a.kind == Operand::True || n.a.kind == Operand::False)
            return std::make_unique<Constant>(n.a.kind == Operand::True);
        if (n.a.kind != Operand::Field)
            throw Error(QStringLiteral("Filter: '%1' is not a condition").arg(n.a.text));
        const int col = fieldIndex(b, n.a.text);
        if (b.fields[size_t(col)].kind != FieldKind::Boolean)
            throw Error(QStringLiteral("Filter: the field '%1' is not a Boolean").arg(n.a.text));
        return columnTest(col, [](const Column &c, size_t r) { return !c.isNull(r) && c.boolAt(r); });
    }
    case FilterNode::IsNull: {
        if (n.a.kind != Operand::Field)
            return std::make_unique<Constant>((n.a.kind == Operand::Null) != n.negate);
        return columnTest(fieldIndex(b, n.a.text), [negate = n.negate](const Column &c, size_t r) { return c.isNull(r) != negate; });
    }
    case FilterNode::Like: {
        LikePattern pattern(n.b.text, b.ci);
        // like with a literal on the left matches that literal's text once and gives a constant.
        if (n.a.kind != Operand::Field)
            return std::make_unique<Constant>(pattern.matchText(literalValue(n.a).toString()));
        const int col = fieldIndex(b, n.a.text);
        if (isTextKind(b.fields[size_t(col)].kind))
            return columnTest(col, [pattern = std::move(pattern)](const Column &c, size_t r) {
                return !c.isNull(r) && pattern.match(c.textAt(r));
            });
        // A non-text field is matched on the text displayText gives for each cell in the bound
        // locale.
        return columnTest(col, [pattern = std::move(pattern), locale = b.locale](const Column &c, size_t r) {
            return !c.isNull(r) && pattern.matchText(displayText(c, r, locale));
        });
    }
    case FilterNode::Compare:
        // Four cases. A field with a literal; a literal with a field, flipped so the field is on
        // the left; two fields, compared per row; two literals, decided once here.
        if (n.a.kind == Operand::Field && n.b.kind != Operand::Field)
            return bindFieldLiteral(b, fieldIndex(b, n.a.text), n.op, n.b);
        if (n.b.kind == Operand::Field && n.a.kind != Operand::Field)
            return bindFieldLiteral(b, fieldIndex(b, n.b.text), flip(n.op), n.a);
        if (n.a.kind == Operand::Field) {
            const int a = fieldIndex(b, n.a.text);
            return std::make_unique<FieldPair>(a, fieldIndex(b, n.b.text), n.op, b.ci);
        }
        return std::make_unique<Constant>(holdsGeneral(n.op, literalValue(n.a), literalValue(n.b),
                                                       n.a.kind == Operand::Null || n.b.kind == Operand::Null, b.ci));
    }
    return {};
}

bool sameFields(const FieldDefs &a, const FieldDefs &b)
{
    // Same count, and each pair equal in name (case-sensitive) and kind.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FieldDef &x, const FieldDef &y) { return x.name == y.name && x.kind == y.kind; });
}

} // namespace

FilterExpr::FilterExpr() = default;
FilterExpr::FilterExpr(FilterExpr &&) noexcept = default;
FilterExpr &FilterExpr::operator=(FilterExpr &&) noexcept = default;
FilterExpr::~FilterExpr() = default;

FilterExpr FilterExpr::parse(const QString &text)
{
    FilterExpr expr;
    // An empty or all-blank text gives no root, which selects every row.
    if (!text.trimmed().isEmpty())
        expr.root_ = Parser(text).parseAll();
    return expr;
}

BoundFilter FilterExpr::bind(const FieldDefs &fields, bool caseInsensitive, const QLocale &locale) const
{
    BoundFilter bound;
    // Binding may throw. The field list, case rule and locale are kept so boundTo() can compare
    // them with a later request.
    if (root_)
        bound.root_ = bindNode(Binding{fields, caseInsensitive, locale}, *root_);
    bound.fields_ = fields;
    bound.caseInsensitive_ = caseInsensitive;
    bound.locale_ = locale;
    return bound;
}

bool BoundFilter::boundTo(const FieldDefs &fields, bool caseInsensitive, const QLocale &locale) const
{
    // A filter bound for other fields, another case rule or another locale must be bound again
    // before select().
    return caseInsensitive == caseInsensitive_ && locale == locale_ && sameFields(fields, fields_);
}

std::vector<uint32_t> BoundFilter::select(const Table &table) const
{
    // The table must have the fields the filter was bound to; Q_ASSERT checks this only in debug
    // builds.
    Q_ASSERT(sameFields(table.fields(), fields_));
    std::vector<uint32_t> rows;
    const size_t n = table.rowCount();
    // With no condition every row is selected, in order.
    if (!root_) {
        rows.resize(n);
        for (size_t i = 0; i < n; ++i)
            rows[i] = uint32_t(i);
        return rows;
    }
    // In blocks, so that the masks stay in cache and memory stays small.
    constexpr size_t block = 16384;
    // One mask is reused for every block. The last block may be shorter, and only its first end -
    // begin bytes are filled and read.
    std::vector<uint8_t> mask(std::min(block, n));
    for (size_t begin = 0; begin < n; begin += block) {
        const size_t end = std::min(n, begin + block);
        root_->eval(table, begin, end, mask.data());
        for (size_t r = begin; r < end; ++r)
            if (mask[r - begin])
                rows.push_back(uint32_t(r));
    }
    return rows;
}

} // namespace wms
