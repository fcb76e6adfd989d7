/*
 * Binds a document key's three parts to a result set's parameters under the given names; an
 * invalid date goes as null.
 */
#include "rules/DocumentKey.h"

#include "data/ResultSet.h"

namespace wms {

void setKeyParams(ResultSet &statement, const DocumentKey &key, const KeyParamNames &names)
{
    statement.setParam(names.data_doc, key.data_doc.isValid() ? QVariant(key.data_doc) : QVariant());
    statement.setParam(names.tip_doc, key.tip_doc);
    statement.setParam(names.nr_doc, key.nr_doc);
}

} // namespace wms
