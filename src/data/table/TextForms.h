#pragma once

#include "data/table/Table.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace wms {

// Dates and numbers as text in the user's locale settings (the default QLocale).
QString shortDateFormat(const QLocale &locale = QLocale());
QString formatDate(const QDate &date, const QLocale &locale = QLocale());
// A date-time at midnight is shown as its date alone.
QString formatDateTime(const QDateTime &dateTime, const QLocale &locale = QLocale());
// General form with up to 15 significant digits, no grouping, the locale's decimal separator.
QString formatFloat(double value, const QLocale &locale = QLocale());
QString formatBool(bool value);

// A date typed in the locale's short format (or ISO yyyy-MM-dd); invalid when neither.
QDate parseDate(const QString &text, const QLocale &locale = QLocale());
// A date-time in the locale's short date plus a time; invalid when it is not one.
QDateTime parseDateTime(const QString &text, const QLocale &locale = QLocale());

// The text a grid shows for a cell; empty for no value.
QString displayText(const Column &column, size_t row, const QLocale &locale = QLocale());

} // namespace wms
