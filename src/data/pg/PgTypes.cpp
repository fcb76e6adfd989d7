#include "data/pg/PgTypes.h"

#include <iterator>

namespace wms {

namespace {

struct PgTypeInfo {
    unsigned oid;
    const char *name;
    FieldKind reads; // the kind a column of this type fills
    bool sent;       // the type parameters of that kind are sent as
};

constexpr PgTypeInfo types[] = {
    {pgtype::Bool, "boolean", FieldKind::Boolean, true},
    {pgtype::Name, "name", FieldKind::LongText, false},
    {pgtype::Int8, "bigint", FieldKind::BigInt, true},
    {pgtype::Int2, "smallint", FieldKind::Integer, false},
    {pgtype::Int4, "integer", FieldKind::Integer, true},
    {pgtype::Text, "text", FieldKind::LongText, true},
    {pgtype::Float4, "real", FieldKind::Float, false},
    {pgtype::Float8, "double precision", FieldKind::Float, true},
    {pgtype::Bpchar, "character", FieldKind::LongText, false},
    {pgtype::Varchar, "character varying", FieldKind::LongText, false},
    {pgtype::Date, "date", FieldKind::Date, true},
    {pgtype::Timestamp, "timestamp", FieldKind::DateTime, true},
    {pgtype::Timestamptz, "timestamp with time zone", FieldKind::DateTime, false},
    {pgtype::Numeric, "numeric", FieldKind::Float, false},
};

const PgTypeInfo *find(unsigned oid)
{
    for (const auto &t : types)
        if (t.oid == oid)
            return &t;
    return nullptr;
}

// Bounded and long texts are one kind on the wire.
FieldKind wireKind(FieldKind kind) { return kind == FieldKind::Text ? FieldKind::LongText : kind; }

} // namespace

unsigned pgTypeFor(FieldKind kind)
{
    for (const auto &t : types)
        if (t.sent && t.reads == wireKind(kind))
            return t.oid;
    return 0;
}

FieldDef fieldForPgType(const QString &name, unsigned oid, int typeModifier)
{
    const PgTypeInfo *t = find(oid);
    FieldDef f{name, t ? t->reads : FieldKind::LongText};
    // varchar(n) and char(n) carry n + 4 as their modifier.
    if ((oid == pgtype::Varchar || oid == pgtype::Bpchar) && typeModifier > 4) {
        f.kind = FieldKind::Text;
        f.size = typeModifier - 4;
    }
    return f;
}

bool pgTypeFits(FieldKind kind, unsigned oid)
{
    const PgTypeInfo *t = find(oid);
    if (!t)
        return false;
    // A 64-bit field takes the narrower integers too.
    return wireKind(kind) == t->reads || (kind == FieldKind::BigInt && t->reads == FieldKind::Integer);
}

QString pgTypeName(unsigned oid)
{
    const PgTypeInfo *t = find(oid);
    return t ? QString::fromLatin1(t->name) : QStringLiteral("type %1").arg(oid);
}

} // namespace wms
