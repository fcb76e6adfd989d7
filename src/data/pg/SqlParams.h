#pragma once

#include "data/table/FieldDef.h"
#include "data/pg/Connection.h"
#include "data/table/Table.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace wms {

// SQL with :name parameters turned into $1..$n. String literals, quoted
// identifiers, dollar-quoted bodies, comments and :: casts are left alone; a
// name used twice gets the same number. Names compare without case.
struct TranslatedSql {
    QString sql;
    QStringList names; // $1 is names[0]
};

TranslatedSql translateNamedParameters(const QString &sql);

// One query parameter: a value with its type. An invalid value is SQL NULL.
struct Param {
    QString name;
    QVariant value;
    FieldKind kind = FieldKind::Text;
    bool typed = false; // kind declared or taken from a value

    void set(const QVariant &v);
};

// The text form PostgreSQL reads for a value of this kind.
QByteArray encodeValue(FieldKind kind, const QVariant &value);
// A value ready for libpq; an untyped NULL (typed false) lets the server infer its type.
PgParam pgParam(FieldKind kind, const QVariant &value, bool typed = true);
// A stored cell as a parameter, exactly as stored.
PgParam pgParam(const Column &column, size_t row);

} // namespace wms
