#pragma once

#include "data/Field.h"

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

// The PostgreSQL type OID that a parameter of this kind is sent as.
unsigned int typeOid(FieldKind kind);
// The text form PostgreSQL reads for a value of this kind.
QByteArray encodeValue(FieldKind kind, const QVariant &value);

} // namespace wms
