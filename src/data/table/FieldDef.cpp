/*
 * Gives each field kind a readable lowercase name (but "Boolean" and "64-bit integer" as written)
 * and groups the kinds: Text and LongText count as text, Date and DateTime as dates.
 */
#include "data/table/FieldDef.h"

namespace wms {

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text: return QStringLiteral("text");
    case FieldKind::LongText: return QStringLiteral("long text");
    case FieldKind::Integer: return QStringLiteral("integer");
    case FieldKind::BigInt: return QStringLiteral("64-bit integer");
    case FieldKind::Float: return QStringLiteral("float");
    case FieldKind::Boolean: return QStringLiteral("Boolean");
    case FieldKind::Date: return QStringLiteral("date");
    case FieldKind::DateTime: return QStringLiteral("date-time");
    }
    // Reached only for a value outside the enumerators, which then gets an empty name.
    return {};
}

bool isTextKind(FieldKind kind) { return kind == FieldKind::Text || kind == FieldKind::LongText; }
bool isDateKind(FieldKind kind) { return kind == FieldKind::Date || kind == FieldKind::DateTime; }

} // namespace wms
