#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <xlsxwriter.h>

namespace wms {

// A text as a cell holds it. Excel reads "_xHHHH_" as the UTF-16 unit HHHH:
// control characters other than tab and line feed, and U+FFFE and U+FFFF,
// which no XML may hold, are written so; an underscore that would open such a
// sequence is itself written "_x005F_", so every text reads back as it was.
void appendXlsxText(std::string &out, std::string_view text);

// The spreadsheet's date of a day number, or of a moment in microseconds;
// none outside the years it shows.
std::optional<lxw_datetime> xlsxDate(int32_t dayNumber);
std::optional<lxw_datetime> xlsxDateTime(int64_t micros);

} // namespace wms
