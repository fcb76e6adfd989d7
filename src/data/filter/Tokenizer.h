#pragma once

#include <QString>

namespace wms::filter {

enum class Tok { End, Ident, Text, Number, LParen, RParen, Op, Minus };

struct Token {
    Tok type = Tok::End;
    QString text; // a text without its quotes, a field name without its brackets
    int pos = 0;
};

// Cuts a filter text into tokens, one ahead of the parser.
class Tokenizer {
public:
    // Reads the first token.
    explicit Tokenizer(const QString &text);

    const Token &token() const { return tok_; }
    void advance();
    // Whether the current token is this word, in any case.
    bool isKeyword(const char *word) const;
    // Throws Error naming the text and the current token's position.
    [[noreturn]] void fail(const QString &what) const;

private:
    // Each reads the current token from pos_, which is at its first character.
    void readText();
    void readQuotedName(QChar open);
    void readWord();
    void readNumber();
    void readSymbol();

    QString src_;
    int pos_ = 0;
    Token tok_;
};

} // namespace wms::filter
