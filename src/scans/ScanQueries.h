#pragma once

#include "data/table/FieldDef.h"
#include "rules/DocumentKey.h"

// The scan viewer's and the delivery analysis' queries, with the fields
// their result sets declare.
namespace wms {

// A document's articles: the quantity on the document beside the quantity
// scanned, by its key (:pdatadoc, :ptipdoc, :pnrdoc).
extern const char *const articleCoverageSql;
FieldDefs articleCoverageFields();
extern const KeyParamNames articleCoverageKey;

// The articles of a document's lines that are not stock-keeping (services,
// transport), which nobody scans; by the same key as articleCoverageSql.
extern const char *const serviceLinesSql;
FieldDefs serviceLinesFields();

// A document's scan transactions with their articles, by its key
// (:pdata_doc, :ptip_doc, :pnr_doc).
extern const char *const documentScansSql;
FieldDefs documentScansFields();
extern const KeyParamNames documentScansKey;

// Whether what the scan viewer's lists are read from changed, by a
// document's key as documentScansSql: its scans (each one's id and quantity),
// its lines (article and quantity) and the barcodes of the articles scanned or
// on it; a fingerprint of each, read by the key's indexes.
extern const char *const scanProbeSql;

// Scans summed per barcode and document over a range of days (:pDataIncep,
// :pDataSf), with the documents' kinds.
extern const char *const deliveryAnalysisSql;
FieldDefs deliveryAnalysisFields();

} // namespace wms
