/*
 * Turns :name parameters into libpq's $n placeholders, and turns typed values into the text and
 * type that libpq sends. translateNamedParameters scans the SQL once. Quoted text, comments,
 * dollar-quoted bodies and :: casts are copied whole, using helpers that find where each one ends,
 * and every other :name is numbered through numberOf. Param::set picks a kind from the value's
 * type unless the kind was declared. encodeValue writes the text for that kind, and pgParam pairs
 * that text with a type oid and a NULL flag.
 */
#include "data/pg/SqlParams.h"

#include "data/pg/PgTypes.h"
#include "data/table/DateCodec.h"
#include "data/table/Error.h"

#include <QDateTime>

namespace wms {

namespace {

// A name has to open with a letter or underscore, so ":1" or ": x" is copied as written.
bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Where a string literal or quoted identifier that opens at i ends (past its
// closing quote). A doubled quote stays inside; E'' strings may escape with a backslash.
qsizetype quotedEnd(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar quote = sql[i];
    // Only a single-quoted string that directly follows E or e takes backslash escapes: in E'a\'b'
    // the \' is skipped, so the string ends at the last quote.
    const bool backslash = quote == QLatin1Char('\'') && i > 0
                           && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e'));
    qsizetype j = i + 1;
    while (j < n) {
        if (backslash && sql[j] == QLatin1Char('\\')) {
            // An escape steps over the character after the backslash, and this can step j past n.
            j += 2;
            continue;
        }
        if (sql[j] == quote) {
            // A doubled quote, as in 'it''s', is part of the text, not its end.
            if (j + 1 < n && sql[j + 1] == quote) {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    // An unclosed quote runs to the end of the text; min keeps the result at n or below, even
    // after an escape at the very end.
    return std::min(n, j + 1);
}

// Where a block comment that opens at i ends; they nest.
qsizetype blockCommentEnd(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype j = i;
    while (j < n) {
        if (sql[j] == QLatin1Char('/') && j + 1 < n && sql[j + 1] == QLatin1Char('*')) {
            ++depth;
            j += 2;
        } else if (sql[j] == QLatin1Char('*') && j + 1 < n && sql[j + 1] == QLatin1Char('/')) {
            j += 2;
            if (--depth == 0)
                break;
        } else {
            ++j;
        }
    }
    return j;
}

// Where a $tag$ ... $tag$ body that opens at i ends; just past the $ when it
// opens none (a positional $1 has a digit and no closing $).
qsizetype dollarQuotedEnd(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    qsizetype j = i + 1;
    // A tag takes only letters and underscores, so "$1" stops at once on a digit that is no '$',
    // while "$$" gives the empty tag "$$".
    while (j < n && identPart(sql[j]) && !sql[j].isDigit())
        ++j;
    if (j >= n || sql[j] != QLatin1Char('$'))
        return i + 1;
    const QString tag = sql.mid(i, j - i + 1);
    // The body ends at the next copy of the same tag, or at the end of the text if none follows.
    const qsizetype close = sql.indexOf(tag, j + 1);
    return close < 0 ? n : close + tag.size();
}

// The number of a parameter: the one its name already has, or the next.
qsizetype numberOf(QStringList &names, const QString &name)
{
    // ":Id" and ":id" find the same entry, so both become the same $k.
    for (qsizetype k = 0; k < names.size(); ++k)
        if (names[k].compare(name, Qt::CaseInsensitive) == 0)
            return k + 1;
    names << name;
    return names.size();
}

} // namespace

TranslatedSql translateNamedParameters(const QString &sql)
{
    TranslatedSql out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Appends the text from i up to end unchanged, then moves i there.
    auto copyUntil = [&](qsizetype end) {
        out.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            copyUntil(quotedEnd(sql, i));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The comment is copied up to the newline; the newline itself then goes through the
            // last branch.
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            copyUntil(eol < 0 ? n : eol);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            copyUntil(blockCommentEnd(sql, i));
        } else if (c == QLatin1Char('$') && (i == 0 || !identPart(sql[i - 1]))) {
            copyUntil(dollarQuotedEnd(sql, i));
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            copyUntil(i + 2);
        } else if (c == QLatin1Char(':') && identStart(next)) {
            qsizetype j = i + 1;
            while (j < n && identPart(sql[j]))
                ++j;
            // For example, "select :a, :b, :a" becomes "select $1, $2, $1", with names [a, b].
            out.sql += QLatin1Char('$') + QString::number(numberOf(out.names, sql.mid(i + 1, j - i - 1)));
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

void Param::set(const QVariant &v)
{
    value = v;
    // A declared kind is kept. A null value leaves the kind as it was.
    if (typed || !v.isValid() || v.isNull())
        return;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short: kind = FieldKind::Integer; break;
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // UInt can exceed int32, so it is sent as BigInt.
    case QMetaType::Long: kind = FieldKind::BigInt; break;
    case QMetaType::Double:
    case QMetaType::Float: kind = FieldKind::Float; break;
    case QMetaType::Bool: kind = FieldKind::Boolean; break;
    case QMetaType::QDate: kind = FieldKind::Date; break;
    case QMetaType::QDateTime: kind = FieldKind::DateTime; break;
    // Strings and every other type are sent as text through toString.
    default: kind = FieldKind::Text; break;
    }
}

QByteArray encodeValue(FieldKind kind, const QVariant &value)
{
    bool ok = true;
    QByteArray out;
    switch (kind) {
    case FieldKind::Text:
    // Text goes out as its UTF-8 bytes and never fails.
    case FieldKind::LongText: return value.toString().toUtf8();
    case FieldKind::Integer: out = QByteArray::number(value.toInt(&ok)); break;
    case FieldKind::BigInt: out = QByteArray::number(value.toLongLong(&ok)); break;
    // 17 significant digits are enough for the server to read back exactly the same double.
    case FieldKind::Float: out = QByteArray::number(value.toDouble(&ok), 'g', 17); break;
    case FieldKind::Boolean: return value.toBool() ? "t" : "f";
    case FieldKind::Date: {
        // A date-time given for a Date keeps only its date.
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        ok = d.isValid();
        std::string text;
        appendDateText(text, toDayNumber(d));
        out = QByteArray::fromStdString(text);
        break;
    }
    case FieldKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        ok = dt.isValid();
        std::string text;
        appendDateTimeText(text, toMicros(dt), ' ');
        out = QByteArray::fromStdString(text);
        break;
    }
    }
    // ok turns false when a conversion fails, for example "abc" as Integer, or an invalid date.
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), kindName(kind)));
    return out;
}

PgParam pgParam(FieldKind kind, const QVariant &value, bool typed)
{
    PgParam p;
    p.isNull = !value.isValid() || value.isNull();
    // A value always carries its kind's oid; a NULL carries one only when typed is true.
    p.oid = (typed || !p.isNull) ? pgTypeFor(kind) : 0;
    if (!p.isNull)
        p.text = encodeValue(kind, value);
    return p;
}

PgParam pgParam(const Column &column, size_t row)
{
    // Any kind but DateTime, and any null, goes through the QVariant path.
    if (column.kind() != FieldKind::DateTime || column.isNull(row))
        return pgParam(column.kind(), column.value(row));
    // From the stored microseconds: a date-time value would keep milliseconds only.
    std::string text;
    appendDateTimeText(text, column.int64At(row), ' ');
    PgParam p;
    p.oid = pgTypeFor(FieldKind::DateTime);
    p.text = QByteArray::fromStdString(text);
    p.isNull = false;
    return p;
}

} // namespace wms
