#pragma once

#include "data/table/DateCodec.h"
#include "data/table/Table.h"

#include <charconv>
#include <string>

// Values as every export file spells them, whatever the user's locale.
// Inline: they run once per cell.
namespace wms {

inline void appendNumber(std::string &out, auto value)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The value of one cell in its plain form (not for texts): numbers with a
// decimal point, true/false, yyyy-MM-dd, yyyy-MM-ddTHH:mm:ss[.ffffff].
inline void appendPlain(std::string &out, const Column &c, size_t row)
{
    switch (c.kind()) {
    case FieldKind::Integer: appendNumber(out, c.int32At(row)); break;
    case FieldKind::BigInt: appendNumber(out, c.int64At(row)); break;
    case FieldKind::Float: appendNumber(out, c.floatAt(row)); break;
    case FieldKind::Boolean: out += c.boolAt(row) ? "true" : "false"; break;
    case FieldKind::Date: appendDateText(out, c.int32At(row)); break;
    case FieldKind::DateTime: appendDateTimeText(out, c.int64At(row), 'T'); break;
    case FieldKind::Text:
    case FieldKind::LongText: break;
    }
}

// A field's name as the files spell it.
inline std::string nameOf(const Table &t, int column) { return t.fields()[size_t(column)].name.toUtf8().toStdString(); }

} // namespace wms
