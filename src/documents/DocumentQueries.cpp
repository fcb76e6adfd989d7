/*
 * Keeps the SQL for the document browser's list, for one document's lines and for the picking
 * list, each beside the FieldDefs that describe its result columns. Every FieldDefs starts with
 * documentKeyFields and appends the query's other columns. The list query keeps a NIR only when it
 * has a FactFI source invoice, and an AVZ_C or FactCI only when it has a stockable line. It keeps
 * an inventory only while no PVC+/- document names it as its base. The lines and picking queries
 * each take one document by its three key parameters.
 */
#include "documents/DocumentQueries.h"

#include "rules/DocumentKey.h"

namespace wms {

// The documents of the work point from the start date on. What a row needs
// beyond doc (its stockable-line count, its supplier invoice, whether an
// inventory is closed) is looked up for that document by key, so a search
// costs what its window holds, not what doc_poz, doc_creare and doc hold. The
// indexes it relies on are at the end of db/company.sql.
const char *const documentListSql = R"(select doc.data_doc,
       doc.tip_doc,
       doc.nr_doc,
       doc.tip_doc_fel,
       doc.magazie_sursa,
       doc.magazie_dest,
       doc.partener,
       doc.partener_punct_lucru,
       doc.data_stoc,
       doc.data_listare,

       poz.nr_poz_stocabile,

       nir_din_factfi.data_doc_sursa,
       nir_din_factfi.tip_doc_sursa,
       nir_din_factfi.nr_doc_sursa,

       exists (select * from doc_poz_marfa_tm where data_doc = doc.data_doc and tip_doc = doc.tip_doc and nr_doc = doc.nr_doc) as are_scanari

from doc join magazie on magazie.magazie = doc.magazie_sursa
         -- NULL, not 0, when the document has no stockable line
         cross join lateral (
             select nullif(count(*), 0) as nr_poz_stocabile
             from doc_poz join articol on articol.articol = doc_poz.articol
             where doc_poz.data_doc = doc.data_doc
               and doc_poz.tip_doc  = doc.tip_doc
               and doc_poz.nr_doc   = doc.nr_doc
               and articol.da_nu_stocabil
         ) as poz
         -- a receiving note's supplier invoice, of several the least by key;
         -- other types have none and skip the lookup
         left join lateral (
             select data_doc_sursa, tip_doc_sursa, nr_doc_sursa
             from doc_creare
             where doc.tip_doc = 'NIR'
               and doc_creare.data_doc = doc.data_doc
               and doc_creare.tip_doc  = doc.tip_doc
               and doc_creare.nr_doc   = doc.nr_doc
               and doc_creare.tip_doc_sursa = 'FactFI'
             order by data_doc_sursa, nr_doc_sursa
             limit 1
         ) as nir_din_factfi on true
where doc.data_doc >= :pDataIncep
  and doc.tip_doc in ('AVZ_C', 'FactCI', 'BT', 'NIR', 'Inv', 'InvPret')
  and (doc.data_stoc is not null or doc.tip_doc in ('Inv', 'InvPret'))
  and doc.data_anulare is null
  and (doc.tip_doc <> 'NIR' or nir_din_factfi.data_doc_sursa is not null)
  and (doc.tip_doc not in ('AVZ_C', 'FactCI') or poz.nr_poz_stocabile is not null)
  and (doc.tip_doc <> 'FactCI' or doc.tip_doc_fel is distinct from 'Marfa din aviz') -- listed when of no kind
  -- an inventory closed by an inventory difference report is done
  and (doc.tip_doc not in ('Inv', 'InvPret')
       or not exists (select * from doc pvc
                      where pvc.tip_doc = 'PVC+/-'
                        and pvc.data_doc_baza = doc.data_doc
                        and pvc.tip_doc_baza  = doc.tip_doc
                        and pvc.nr_doc_baza   = doc.nr_doc))
  and magazie.eu_punct_lucru = :pEuPL
order by doc.data_doc desc,
         doc.tip_doc,
         doc.nr_doc desc
;
)";

// The parameters carry the key columns' own names; rows come in scv order.
const char *const documentLinesSql = R"(select data_doc,
       tip_doc,
       nr_doc,
       scv,
       articol,
       cant
from doc_poz 
where data_doc = :data_doc
  and tip_doc  = :tip_doc
  and nr_doc   = :nr_doc
order by scv
;
)";

// The source invoice columns come from a left lateral join and nr_poz_stocabile from nullif, so a
// row can have them null. are_scanari comes from exists, so it is always true or false.
FieldDefs documentListFields()
{
    return documentKeyFields()
           + FieldDefs{textField("tip_doc_fel", 15),
                       textField("magazie_sursa", 5),
                       textField("magazie_dest", 5),
                       textField("partener", 100),
                       textField("partener_punct_lucru", 50),
                       field("data_stoc", FieldKind::DateTime),
                       field("data_listare", FieldKind::DateTime),
                       field("data_doc_sursa", FieldKind::Date, false, true),
                       textField("tip_doc_sursa", 7, false, true),
                       textField("nr_doc_sursa", 15, false, true),
                       field("nr_poz_stocabile", FieldKind::BigInt, false, true),
                       field("are_scanari", FieldKind::Boolean, false, true)};
}

FieldDefs documentLinesFields()
{
    // After the key come line number scv, article and quantity cant, which covers
    // documentLinesSql's six columns.
    return documentKeyFields()
           + FieldDefs{field("scv", FieldKind::Integer, true), textField("articol", 200, true), field("cant", FieldKind::Float)};
}

// The where on articol.da_nu_stocabil also drops rows that the left joins padded with nulls. So a
// document with no lines, or with none stockable, gives no rows at all, and the report module
// reads that empty result as nothing to pick. Locations come from view_magazie_articol_locatie_agg
// for the document's source warehouse and the line's article. Rows are sorted by article, then by
// line number.
const char *const pickingListSql = R"(select doc.data_doc,
       doc.tip_doc,
       doc.nr_doc,
       doc.partener,
       doc.partener_punct_lucru,

       doc_poz.scv,
       doc_poz.articol,
       doc_poz.cant,
       doc_poz.um,

       articol.cod_bare,
       articol.cod_art,

       partener.cod_partener as cod_producator,

       view_magazie_articol_locatie_agg.locatie_agg

from doc left outer join doc_poz on doc.data_doc = doc_poz.data_doc
                                and doc.tip_doc  = doc_poz.tip_doc
                                and doc.nr_doc   = doc_poz.nr_doc
         left outer join articol on doc_poz.articol = articol.articol
         left outer join partener on articol.producator = partener.partener
         left outer join view_magazie_articol_locatie_agg on doc.magazie_sursa = view_magazie_articol_locatie_agg.magazie
                                                         and doc_poz.articol   = view_magazie_articol_locatie_agg.articol
where doc.data_doc = :pDataDoc
  and doc.tip_doc  = :pTipDoc
  and doc.nr_doc   = :pNrDoc
  and articol.da_nu_stocabil
order by doc_poz.articol,
         doc_poz.scv
;
)";

FieldDefs pickingListFields()
{
    // After the key and the partner columns come the line, article, producer and location columns,
    // all reached through the left joins.
    return documentKeyFields()
           + FieldDefs{textField("partener", 100), textField("partener_punct_lucru", 50),
                       field("scv", FieldKind::Integer, false, true), textField("articol", 200, true, true),
                       field("cant", FieldKind::Float, false, true), textField("um", 5, true, true),
                       textField("cod_bare", 20, false, true), textField("cod_producator", 20, false, true),
                       textField("cod_art", 20, false, true), field("locatie_agg", FieldKind::LongText, false, true)};
}

// The names of pickingListSql's three parameters, in key order (date, type, number), for
// setKeyParams to bind a document key to.
const KeyParamNames pickingListKey{QStringLiteral("pDataDoc"), QStringLiteral("pTipDoc"), QStringLiteral("pNrDoc")};

} // namespace wms
