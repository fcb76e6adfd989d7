/*
 * Turns cell text, day numbers and microsecond moments into the forms the workbook writer takes.
 * appendXlsxText scans the bytes once. It escapes control bytes and the UTF-8 forms of U+FFFE and
 * U+FFFF, and it guards underscores. The date functions go through the table's day-number codec
 * and reject years outside 1900 to 9999.
 */
#include "data/export/XlsxValues.h"

#include "data/table/DateCodec.h"

#include <QDate>
#include <cctype>
#include <cstdio>

namespace wms {

void appendXlsxText(std::string &out, std::string_view text)
{
    const auto control = [&](size_t i) {
        const auto u = static_cast<unsigned char>(text[i]);
        return u < 0x20 && u != '\t' && u != '\n';
    };
    const auto nonCharacter = [&](size_t i) {
        return text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
    };
    // Whether byte i will itself be written starting with an underscore, which would close an
    // _xHHHH prefix written just before it.
    const auto opensSequence = [&](size_t i) { return text[i] == '_' || control(i) || nonCharacter(i); }; // once written
    const auto hex = [&](size_t i) { return std::isxdigit(static_cast<unsigned char>(text[i])) != 0; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (control(i)) {
            char sequence[8];
            std::snprintf(sequence, sizeof sequence, "_x%04X_", unsigned(text[i]));
            out += sequence;
        } else if (nonCharacter(i)) {
            out += text[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            i += 2;
        } else if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && hex(i + 2) && hex(i + 3) && hex(i + 4)
                   && hex(i + 5) && opensSequence(i + 6)) {
            out += "_x005F_";
        } else {
            out += text[i];
        }
    }
}

std::optional<lxw_datetime> xlsxDate(int32_t dayNumber)
{
    const QDate d = fromDayNumber(dayNumber);
    if (d.year() < 1900 || d.year() > 9999)
        return std::nullopt;
    // The time of day stays at midnight.
    return lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0.0};
}

std::optional<lxw_datetime> xlsxDateTime(int64_t micros)
{
    const auto [day, rest] = splitMicros(micros);
    std::optional<lxw_datetime> t = xlsxDate(day);
    if (t) {
        // For example, a rest of 45,296,500,000 gives 45,296 seconds, which is 12 h, 34 min and
        // 56.5 s.
        const int64_t seconds = rest / 1000000;
        t->hour = int(seconds / 3600);
        t->min = int(seconds / 60 % 60);
        t->sec = double(seconds % 60) + double(rest % 1000000) / 1e6;
    }
    return t;
}

} // namespace wms
