/*
 * Converts dates to and from two integer forms: days since 1970-01-01, and microseconds since that
 * day's midnight. It also converts both forms to and from fixed-layout ISO-style text. The parsers
 * check the layout byte by byte and get the day from daysFromCivil. The writers split microseconds
 * into a day and a time of day with splitMicros, then print zero-padded fields. A date-time that
 * carries a time zone offset is moved to the local wall clock through QDateTime.
 */
#include "data/table/DateCodec.h"

#include <QTimeZone>

namespace wms {

namespace {

// The Julian day number of 1970-01-01, so toDayNumber gives 0 for that day.
constexpr int64_t unixEpochJulianDay = 2440588;

constexpr int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    // Years start in March here: January and February count to the year before, so a leap day
    // falls at a year's end. era is year / 400 rounded down, negative years included.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Days since March 1: March 1 gives 0, and January 1 gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 Gregorian years. Subtracting 719468 makes 1970-01-01
    // come out as 0, the same day 0 that toDayNumber uses.
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

bool digits(const char *s, int n, int &out)
{
    // Exactly n characters, each one a digit; a sign or a space fails.
    out = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

void appendTwo(std::string &out, int v)
{
    out += char('0' + v / 10);
    out += char('0' + v % 10);
}

// "YYYY-MM-DD" at s, a day the calendar has.
bool parseDay(const char *s, int32_t &day)
{
    int y, m, d;
    // The layout is checked first, then the calendar: a 30th of February fails on QDate::isValid.
    if (s[4] != '-' || s[7] != '-' || !digits(s, 4, y) || !digits(s + 5, 2, m) || !digits(s + 8, 2, d)
        || !QDate::isValid(y, m, d))
        return false;
    day = int32_t(daysFromCivil(y, unsigned(m), unsigned(d)));
    return true;
}

// ":NN" at s[p], within len; moves p past it.
bool colonTwoDigits(const char *s, int len, int &p, int &out)
{
    // The bounds check comes first, so a value cut short is never read past len.
    if (p + 3 > len || s[p] != ':' || !digits(s + p + 1, 2, out))
        return false;
    p += 3;
    return true;
}

} // namespace

int32_t toDayNumber(const QDate &date) { return int32_t(date.toJulianDay() - unixEpochJulianDay); }
QDate fromDayNumber(int32_t day) { return QDate::fromJulianDay(day + unixEpochJulianDay); }

int64_t toMicros(const QDateTime &dateTime)
{
    const int64_t day = toDayNumber(dateTime.date());
    // The time of day has millisecond precision, so this value is always a multiple of 1000.
    return day * microsPerDay + int64_t(dateTime.time().msecsSinceStartOfDay()) * 1000;
}

std::pair<int32_t, int64_t> splitMicros(int64_t micros)
{
    // Division truncates toward zero, so a negative remainder borrows a day. For micros = -1, day
    // is -1 and rest is microsPerDay - 1, the last microsecond of 1969-12-31.
    int64_t day = micros / microsPerDay, rest = micros % microsPerDay;
    if (rest < 0) {
        rest += microsPerDay;
        --day;
    }
    return {int32_t(day), rest};
}

QDateTime fromMicros(int64_t micros)
{
    const auto [day, rest] = splitMicros(micros);
    // Any microseconds below a millisecond are dropped.
    return QDateTime(fromDayNumber(day), QTime::fromMSecsSinceStartOfDay(int(rest / 1000)));
}

// A date has exactly 10 characters, so any trailing text fails.
bool parseDateText(const char *s, int len, int32_t &day) { return len == 10 && parseDay(s, day); }

bool parseDateTimeText(const char *s, int len, int64_t &micros)
{
    int32_t day;
    int hh, mi, ss;
    // The parse resumes at 13, just past the hour in columns 11 and 12.
    int p = 13;
    if (len < 19 || !parseDay(s, day) || (s[10] != ' ' && s[10] != 'T') || !digits(s + 11, 2, hh)
        || !colonTwoDigits(s, len, p, mi) || !colonTwoDigits(s, len, p, ss) || hh > 23 || mi > 59 || ss > 59)
        return false;
    int64_t fraction = 0;
    if (p < len && s[p] == '.') {
        int scale = 0;
        ++p;
        while (p < len && s[p] >= '0' && s[p] <= '9') {
            // Fraction digits past the sixth are read but dropped, which truncates rather than
            // rounds.
            if (scale < 6) {
                fraction = fraction * 10 + (s[p] - '0');
                ++scale;
            }
            ++p;
        }
        // The fraction is scaled to six places: ".5" gives 500000.
        for (; scale < 6; ++scale)
            fraction *= 10;
    }
    micros = day * microsPerDay + ((int64_t(hh) * 60 + mi) * 60 + ss) * 1000000 + fraction;
    if (p < len && (s[p] == '+' || s[p] == '-')) {
        // With a time zone (+HH, +HH:MM or +HH:MM:SS): to the local wall
        // clock, to the second, keeping the fraction.
        const int sign = s[p] == '-' ? -1 : 1;
        int oh = 0, om = 0, os = 0;
        if (p + 3 > len || !digits(s + p + 1, 2, oh))
            return false;
        p += 3;
        if (colonTwoDigits(s, len, p, om))
            colonTwoDigits(s, len, p, os);
        // The offset is subtracted to reach UTC: 12:00:00+02 gives 10:00:00 UTC.
        const int64_t utc = micros - sign * ((int64_t(oh) * 60 + om) * 60 + os) * 1000000;
        int64_t seconds = utc / 1000000;
        // Seconds are rounded down, so that a negative time keeps a fraction between 0 and one
        // second.
        if (utc % 1000000 < 0)
            --seconds;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toLocalTime();
        // fromSecsSinceEpoch works in whole seconds, so the leftover microseconds are added back
        // after the conversion.
        micros = toMicros(QDateTime(local.date(), local.time())) + (utc - seconds * 1000000);
    }
    return p == len; // nothing after: " BC" is not this day
}

void appendDateText(std::string &out, int32_t day)
{
    const QDate d = fromDayNumber(day);
    const int year = d.year();
    // A year outside 0..9999 cannot fit four digits, so it takes Qt's ISO text instead.
    if (year < 0 || year > 9999) {
        out += d.toString(Qt::ISODate).toStdString();
        return;
    }
    // Two zero-padded pairs always give four digits: year 7 becomes "0007".
    appendTwo(out, year / 100);
    appendTwo(out, year % 100);
    out += '-';
    appendTwo(out, d.month());
    out += '-';
    appendTwo(out, d.day());
}

void appendDateTimeText(std::string &out, int64_t micros, char separator)
{
    const auto [day, rest] = splitMicros(micros);
    appendDateText(out, day);
    const int64_t seconds = rest / 1000000, fraction = rest % 1000000;
    out += separator;
    appendTwo(out, int(seconds / 3600));
    out += ':';
    appendTwo(out, int(seconds / 60 % 60));
    out += ':';
    appendTwo(out, int(seconds % 60));
    // A nonzero fraction is written with all six digits, trailing zeros included: 500000 becomes
    // ".500000".
    if (fraction != 0) {
        out += '.';
        for (int64_t unit = 100000; unit > 0; unit /= 10)
            out += char('0' + fraction / unit % 10);
    }
}

} // namespace wms
