/*
 * Cuts a filter text into tokens one at a time: advance skips spaces, then picks a reader by the
 * first character, and each reader leaves pos_ just past its token. Only one token is held, and
 * token() and isKeyword look at it, so the parser must read what it needs before calling advance
 * again. A token's pos records where it began, which fail reports one-based.
 */
#include "data/filter/Tokenizer.h"

#include "data/table/Error.h"

namespace wms::filter {

// Reading the first token here lets the parser look at token() before any advance.
Tokenizer::Tokenizer(const QString &text) : src_(text) { advance(); }

void Tokenizer::fail(const QString &what) const
{
    // pos is zero-based, so a fault at the first character is reported as position 1.
    throw Error(QStringLiteral("Invalid filter \"%1\": %2 at position %3").arg(src_, what, QString::number(tok_.pos + 1)));
}

bool Tokenizer::isKeyword(const char *word) const
{
    // Only a word or a quoted name can be a keyword; a text token 'and' never is.
    return tok_.type == Tok::Ident && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

void Tokenizer::advance()
{
    const int n = int(src_.size());
    while (pos_ < n && src_[pos_].isSpace())
        ++pos_;
    // Past the end the token stays End, with pos at the text's length, so fail at the end still
    // reports a position.
    tok_ = Token{};
    tok_.pos = pos_;
    if (pos_ >= n)
        return;
    const QChar c = src_[pos_];
    if (c == QLatin1Char('\''))
        readText();
    else if (c == QLatin1Char('[') || c == QLatin1Char('"'))
        readQuotedName(c);
    else if (c.isLetter() || c == QLatin1Char('_'))
        readWord();
    else if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < n && src_[pos_ + 1].isDigit()))
        readNumber();
    else
        readSymbol();
}

// 'text', with '' for a quote inside.
void Tokenizer::readText()
{
    const int n = int(src_.size());
    QString value;
    ++pos_;
    for (;;) {
        if (pos_ >= n)
            fail(QStringLiteral("unterminated text"));
        if (src_[pos_] == QLatin1Char('\'')) {
            // A doubled quote stands for one quote and does not end the text: 'it''s' reads as
            // it's.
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
}

// [field name] or "field name".
void Tokenizer::readQuotedName(QChar open)
{
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
    // The name ends at the first closing character, with no escape for it inside: "[a]b]" gives
    // the name a.
    const int end = int(src_.indexOf(close, pos_ + 1));
    if (end < 0)
        fail(QStringLiteral("unterminated field name"));
    tok_.type = Tok::Ident;
    tok_.text = src_.mid(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
}

// A field name or a keyword.
void Tokenizer::readWord()
{
    const int n = int(src_.size());
    const int start = pos_;
    // Letters, digits and underscores run on, so x1_y is one word, while a digit can start only a
    // number.
    while (pos_ < n && (src_[pos_].isLetterOrNumber() || src_[pos_] == QLatin1Char('_')))
        ++pos_;
    tok_.type = Tok::Ident;
    tok_.text = src_.mid(start, pos_ - start);
}

// Digits and points, then an exponent when digits follow it.
void Tokenizer::readNumber()
{
    const int n = int(src_.size());
    const int start = pos_;
    while (pos_ < n && (src_[pos_].isDigit() || src_[pos_] == QLatin1Char('.')))
        ++pos_;
    // An exponent is taken only with digits after it: "2e-3" is one number, while "2e" gives the
    // number 2 and then the word e.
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
}

// A parenthesis, a minus or a comparison.
void Tokenizer::readSymbol()
{
    const int n = int(src_.size());
    const QChar c = src_[pos_++];
    tok_.text = c;
    switch (c.unicode()) {
    case '(': tok_.type = Tok::LParen; return;
    case ')': tok_.type = Tok::RParen; return;
    case '-': tok_.type = Tok::Minus; return;
    case '=': tok_.type = Tok::Op; return;
    case '<':
    case '>':
    case '!':
        // Joins the two-character operators <=, >=, != and <>; a ! without = is no operator and
        // fails.
        if (pos_ < n && (src_[pos_] == QLatin1Char('=') || (c == QLatin1Char('<') && src_[pos_] == QLatin1Char('>'))))
            tok_.text += src_[pos_++];
        if (tok_.text == QLatin1String("!"))
            fail(QStringLiteral("unexpected '!'"));
        tok_.type = Tok::Op;
        return;
    // Any other character, such as a comma or *, ends the parse here.
    default: fail(QStringLiteral("unexpected '%1'").arg(c));
    }
}

} // namespace wms::filter
