/*
 * Parses a filter text by recursive descent over the Tokenizer, which stays one token ahead:
 * parseOr calls parseAnd, which calls parseNot, which ends in parsePrimary, so each level binds
 * tighter than the one above it. Each method starts on its first token and leaves the tokenizer on
 * the first token it did not use. Every error goes through the tokenizer's fail, which throws with
 * the current token's position, so no partial tree is returned. depth_ grows by one for each not
 * and opening parenthesis and is never lowered, so more than 256 of them in one text fail.
 */
#include "data/filter/Parser.h"

#include "data/filter/Tokenizer.h"

namespace wms::filter {

namespace {

class Parser {
public:
    explicit Parser(const QString &text) : tokens_(text) {}

    std::unique_ptr<Node> parseAll()
    {
        auto node = parseOr();
        // A whole expression must use up the text: in "a = 1 b" parsing stops before b, which
        // fails here.
        if (tok().type != Tok::End)
            fail(QStringLiteral("unexpected '%1'").arg(tok().text));
        return node;
    }

private:
    const Token &tok() const { return tokens_.token(); }
    void advance() { tokens_.advance(); }
    bool isKeyword(const char *word) const { return tokens_.isKeyword(word); }
    [[noreturn]] void fail(const QString &what) const { tokens_.fail(what); }

    std::unique_ptr<Node> binary(Node::Type type, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto node = std::make_unique<Node>();
        node->type = type;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto node = parseAnd();
        // The loop makes the operators left-associative: "a or b or c" becomes Or(Or(a, b), c).
        while (isKeyword("or")) {
            advance();
            node = binary(Node::Or, std::move(node), parseAnd());
        }
        return node;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto node = parseNot();
        while (isKeyword("and")) {
            advance();
            node = binary(Node::And, std::move(node), parseNot());
        }
        return node;
    }

    // Guards the recursion against a pasted wall of parentheses or nots.
    void enter()
    {
        if (++depth_ > 256)
            fail(QStringLiteral("too deeply nested"));
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword("not")) {
            enter();
            advance();
            auto node = std::make_unique<Node>();
            node->type = Node::Not;
            // Recursing on parseNot lets nots stack: "not not x" is Not(Not(x)), and not binds
            // tighter than and.
            node->left = parseNot();
            return node;
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary()
    {
        if (tok().type == Tok::LParen) {
            enter();
            advance();
            auto node = parseOr();
            if (tok().type != Tok::RParen)
                fail(QStringLiteral("')' expected"));
            advance();
            return node;
        }
        // With no operator after it, the operand stands alone as a Single node, such as a bare
        // field or true.
        auto node = std::make_unique<Node>();
        node->a = parseOperand();
        if (tok().type == Tok::Op) {
            const QString op = tok().text;
            node->type = Node::Compare;
            // Only the tokenizer's operator texts reach here, so anything not listed, "<>" or
            // "!=", means Ne.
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
            node->type = Node::Like;
            node->b = parseOperand();
            // like takes only a quoted text: "x like 5" or "x like y" fails.
            if (node->b.kind != Operand::Text)
                fail(QStringLiteral("a quoted pattern expected after like"));
        } else if (isKeyword("is")) {
            advance();
            node->type = Node::IsNull;
            // "is not null" sets negate on the same IsNull node rather than wrapping it in Not.
            if (isKeyword("not")) {
                node->negate = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("Null expected"));
            advance();
        } else {
            node->type = Node::Single;
        }
        return node;
    }

    Operand parseOperand()
    {
        Operand o;
        bool negative = false;
        // A minus is taken only right before a number, so "-x" or "- 'a'" fails.
        if (tok().type == Tok::Minus) {
            negative = true;
            advance();
            if (tok().type != Tok::Number)
                fail(QStringLiteral("a number expected"));
        }
        switch (tok().type) {
        case Tok::Text:
            o.kind = Operand::Text;
            o.text = tok().text;
            break;
        case Tok::Number: {
            bool ok = false;
            o.kind = Operand::Number;
            // The tokenizer lets through any run of digits and points, so "1.2.3" is rejected only
            // here.
            o.number = tok().text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(tok().text));
            if (negative)
                o.number = -o.number;
            // text keeps the number as written, with its sign: "-1e3" gives text "-1e3" and number
            // -1000.
            o.text = (negative ? QStringLiteral("-") : QString()) + tok().text;
            break;
        }
        case Tok::Ident:
            // These words match in any case, so TRUE and Null are the same operands.
            if (isKeyword("true"))
                o.kind = Operand::True;
            else if (isKeyword("false"))
                o.kind = Operand::False;
            else if (isKeyword("null"))
                o.kind = Operand::Null;
            else if (isKeyword("and") || isKeyword("or") || isKeyword("not") || isKeyword("like") || isKeyword("is"))
                fail(QStringLiteral("unexpected '%1'").arg(tok().text));
            else {
                o.kind = Operand::Field;
                o.text = tok().text;
            }
            break;
        case Tok::End: fail(QStringLiteral("unexpected end of text"));
        default: fail(QStringLiteral("unexpected '%1'").arg(tok().text));
        }
        // Every branch that did not throw consumed exactly one token, the operand itself.
        advance();
        return o;
    }

    Tokenizer tokens_;
    int depth_ = 0;
};

} // namespace

std::unique_ptr<Node> parse(const QString &text) { return Parser(text).parseAll(); }

} // namespace wms::filter
