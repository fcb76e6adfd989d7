#pragma once

#include "data/table/FieldDef.h"
#include "rules/DocumentKey.h"

// The document browser's and the picking list's queries, with the fields
// their result sets declare.
namespace wms {

// The documents of the work point (:pEuPL) from a day on (:pDataIncep).
extern const char *const documentListSql;
FieldDefs documentListFields();

// One document's lines, by its key (:data_doc, :tip_doc, :nr_doc).
extern const char *const documentLinesSql;
FieldDefs documentLinesFields();

// A document's stockable lines with their barcodes, codes and warehouse
// locations, by its key (:pDataDoc, :pTipDoc, :pNrDoc).
extern const char *const pickingListSql;
FieldDefs pickingListFields();
extern const KeyParamNames pickingListKey;

} // namespace wms
