#pragma once

#include "data/Field.h"

#include <QDate>
#include <QStringList>

namespace wms {

// What identifies a warehouse document, in every table and query.
struct DocumentKey {
    QDate data_doc;
    QString tip_doc; // at most 7 characters
    QString nr_doc;  // at most 15 characters
};

// The key's field names, in key order.
inline QStringList documentKeyNames()
{
    return {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};
}

// The key's three fields as a result set declares them.
inline FieldDefs documentKeyFields(bool required = true, bool readOnly = false)
{
    return {field(QStringLiteral("data_doc"), FieldKind::Date, required, readOnly),
            textField(QStringLiteral("tip_doc"), 7, required, readOnly),
            textField(QStringLiteral("nr_doc"), 15, required, readOnly)};
}

// Field lists put together: the key's and the rest.
inline FieldDefs operator+(FieldDefs first, const FieldDefs &then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace wms
