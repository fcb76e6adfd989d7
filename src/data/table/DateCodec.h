#pragma once

#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <string>
#include <utility>

namespace wms {

// Dates are days since 1970-01-01; date-times are microseconds since
// 1970-01-01 00:00 of the wall clock (no time zone), as the server's
// timestamp holds them. QDateTime carries milliseconds only, so microseconds
// travel in the columns and in the text forms below, end to end.
int32_t toDayNumber(const QDate &date);
QDate fromDayNumber(int32_t day);
int64_t toMicros(const QDateTime &dateTime);
QDateTime fromMicros(int64_t micros);
constexpr int64_t microsPerDay = 86400LL * 1000000LL;
// A date-time's day number and the microseconds since that day's midnight.
std::pair<int32_t, int64_t> splitMicros(int64_t micros);

// The server's text forms: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS[.ffffff][+HH[:MM[:SS]]]"
// (with a time zone: to the local wall clock), also with 'T' before the time
// as the forms below write it. False for anything else (BC dates, infinity,
// a day the calendar does not have), which the program does not show.
bool parseDateText(const char *text, int length, int32_t &day);
bool parseDateTimeText(const char *text, int length, int64_t &micros);

// "YYYY-MM-DD", and that with "<separator>HH:MM:SS", plus ".ffffff" when the
// time has a fraction of a second: what the server reads and the exports write.
void appendDateText(std::string &out, int32_t day);
void appendDateTimeText(std::string &out, int64_t micros, char separator);

} // namespace wms
