/*
 * Turns stored values into the text a grid shows, and reads typed dates back, all around one short
 * date pattern taken from the locale. shortDateFormat feeds formatDate and both parsers, so a
 * shown date can be typed back as it stands. displayText first decodes stored day numbers and
 * microseconds, then picks a formatter by the column's kind.
 */
#include "data/table/TextForms.h"

#include "data/table/DateCodec.h"

#include <QRegularExpression>

namespace wms {

QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Two-digit years read back into the wrong century; always show four.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    // The lookarounds match only a lone pair: "d/M/yy" becomes "d/M/yyyy", while a "yyyy" already
    // in the pattern is left as it is.
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QString formatDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, shortDateFormat(locale));
}

QString formatDateTime(const QDateTime &dateTime, const QLocale &locale)
{
    const QString day = formatDate(dateTime.date(), locale);
    // This means exactly zero milliseconds since midnight, so 00:00:00.001 still shows a time, cut
    // to whole seconds.
    if (dateTime.time().msecsSinceStartOfDay() == 0)
        return day;
    return day + QLatin1Char(' ') + dateTime.time().toString(QStringLiteral("HH:mm:ss"));
}

QString formatFloat(double value, const QLocale &locale)
{
    // 'g' with 15 significant digits prints 0.1 as "0.1" and 1e20 as "1e+20".
    QString text = QString::number(value, 'g', 15);
    const QString point = locale.decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString formatBool(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QDate parseDate(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    QDate d = locale.toDate(trimmed, shortDateFormat(locale));
    // Falls back to ISO yyyy-MM-dd when the locale pattern does not read the text.
    if (!d.isValid())
        d = QDate::fromString(trimmed, Qt::ISODate);
    return d;
}

QDateTime parseDateTime(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    const QString day = shortDateFormat(locale);
    // Tries the time with seconds first, then without; text with no time matches neither and goes
    // to the ISO reading.
    for (const QString &time : {QStringLiteral(" HH:mm:ss"), QStringLiteral(" HH:mm")}) {
        const QDateTime dt = locale.toDateTime(trimmed, day + time);
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(trimmed, Qt::ISODate);
}

QString displayText(const Column &column, size_t row, const QLocale &locale)
{
    // Checked before any typed accessor reads the row.
    if (column.isNull(row))
        return {};
    switch (column.kind()) {
    case FieldKind::Integer: return QString::number(column.int32At(row));
    case FieldKind::BigInt: return QString::number(column.int64At(row));
    case FieldKind::Float: return formatFloat(column.floatAt(row), locale);
    case FieldKind::Boolean: return formatBool(column.boolAt(row));
    case FieldKind::Date: return formatDate(fromDayNumber(column.int32At(row)), locale);
    case FieldKind::DateTime: return formatDateTime(fromMicros(column.int64At(row)), locale);
    case FieldKind::Text:
    case FieldKind::LongText: {
        const auto t = column.textAt(row);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    }
    return {};
}

} // namespace wms
