#pragma once

#include <QString>
#include <vector>

namespace wms {

enum class FieldKind { Text, LongText, Integer, BigInt, Float, Boolean, Date, DateTime };

QString kindName(FieldKind kind);
bool isTextKind(FieldKind kind);
bool isDateKind(FieldKind kind);

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;          // longest text the field holds; 0 when not a bounded text
    bool required = false; // declared not null
    bool readOnly = false;
};

using FieldDefs = std::vector<FieldDef>;

// Short builders so that declared field lists read like the tables they copy.
inline FieldDef textField(const QString &n, int size, bool required = false, bool readOnly = false)
{ return {n, FieldKind::Text, size, required, readOnly}; }
inline FieldDef field(const QString &n, FieldKind k, bool required = false, bool readOnly = false)
{ return {n, k, 0, required, readOnly}; }

} // namespace wms
