#pragma once

#include "data/table/FieldDef.h"

#include <QString>

namespace wms {

// The PostgreSQL types the program sends and reads, by type OID: one table
// for the parameters and the results.
namespace pgtype {
constexpr unsigned Bool = 16, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Float4 = 700, Float8 = 701,
                   Bpchar = 1042, Varchar = 1043, Date = 1082, Timestamp = 1114, Timestamptz = 1184, Numeric = 1700;
}

// The type a parameter of this kind is sent as.
unsigned pgTypeFor(FieldKind kind);
// The kind a result column of this type reads as; a bounded text when the
// type modifier gives a length. Unknown types read as long texts.
FieldDef fieldForPgType(const QString &name, unsigned oid, int typeModifier);
// Whether a result column of this type can fill a field declared of this kind.
bool pgTypeFits(FieldKind kind, unsigned oid);
QString pgTypeName(unsigned oid);

} // namespace wms
