#pragma once

#include "data/table/FieldDef.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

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

// How a statement names its parameters for the key's three parts; the given
// statements spell them differently, so each query says its own.
struct KeyParamNames {
    QString data_doc;
    QString tip_doc;
    QString nr_doc;
};

// Puts the key into a statement's parameters (a result set's); a day not
// given goes as null. A template, so that the rules need no database layer.
template <typename Statement> void setKeyParams(Statement &statement, const DocumentKey &key, const KeyParamNames &names)
{
    statement.setParam(names.data_doc, key.data_doc.isValid() ? QVariant(key.data_doc) : QVariant());
    statement.setParam(names.tip_doc, key.tip_doc);
    statement.setParam(names.nr_doc, key.nr_doc);
}

// Field lists put together: the key's and the rest.
inline FieldDefs operator+(FieldDefs first, const FieldDefs &then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace wms
