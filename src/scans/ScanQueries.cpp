/*
 * Holds the SQL of the scan viewer's and the delivery analysis' queries, each beside a function
 * that returns the field definitions its result set declares. Most field lists take in
 * documentKeyFields and are joined to the rest with FieldDefs' operator+. The statements spell the
 * key's parameters two ways: :pdatadoc, :ptipdoc and :pnrdoc for the article function and the
 * service lines, and :pdata_doc, :ptip_doc and :pnr_doc for the scans and the probe. The two
 * KeyParamNames at the end carry those spellings to setKeyParams.
 */
#include "scans/ScanQueries.h"

#include "rules/DocumentKey.h"

namespace wms {

// A database function returns the rows, so the columns are whatever it yields; its parameters are
// spelled without underscores.
const char *const articleCoverageSql = "select * from o_q_scanare_stoc_doc(:pdatadoc, :ptipdoc, :pnrdoc);";

FieldDefs articleCoverageFields()
{
    // Every field, the key's included, is optional and read-only.
    return documentKeyFields(false, true)
           + FieldDefs{textField("articol", 200, false, true), field("cant", FieldKind::Float, false, true),
                       field("cant_scanata", FieldKind::Float, false, true), textField("cod_bare", 48, false, true),
                       textField("locatie_linie", 10, false, true), field("locatie_agg", FieldKind::LongText, false, true)};
}

// The article list comes from a function that is not ours and says nothing
// of the kind of article; this asks the lines and articles themselves.
const char *const serviceLinesSql = R"(select distinct doc_poz.articol
from doc_poz
join articol on doc_poz.articol = articol.articol
where doc_poz.data_doc = :pdatadoc
  and doc_poz.tip_doc  = :ptipdoc
  and doc_poz.nr_doc   = :pnrdoc
  and articol.da_nu_stocabil is not true
)";

FieldDefs serviceLinesFields()
{
    // The single column the distinct select returns; the viewer gathers its values into a set of
    // service articles.
    return FieldDefs{textField("articol", 200, false, true)};
}

// The left outer join keeps a scan whose barcode no article carries, with a null articol, which
// the viewer counts as an unknown scan. A barcode that two articles carry gives one row per
// article, so id_tranz alone does not tell rows apart.
const char *const documentScansSql = R"(select doc_poz_marfa_tm.*,
       articol.articol
from doc_poz_marfa_tm
left outer join articol on doc_poz_marfa_tm.cod_bare = articol.cod_bare
where data_doc = :pdata_doc
  and tip_doc  = :ptip_doc
  and nr_doc   = :pnr_doc
order by articol.articol,
         doc_poz_marfa_tm.id_tranz
;)";

FieldDefs documentScansFields()
{
    // id_tranz, the key, barcode, quantity and emitent are required; articol, which the join
    // supplies, is read-only.
    return FieldDefs{textField("id_tranz", 30, true)} + documentKeyFields()
           + FieldDefs{textField("cod_bare", 48, true), field("cant", FieldKind::Float, true), textField("emitent", 100, true),
                       textField("id_terminal", 50), textField("lot", 20), field("data_expirare", FieldKind::Date),
                       textField("articol", 200, true, true)};
}

// A fingerprint of each thing the lists are read from: every scan's id and
// quantity (a scan corrected in place, or one deleted and another added,
// changes it too), every line's article, quantity and the article's barcode,
// and the articles that carry a barcode scanned. Only the contract's columns:
// the tables are not ours to extend.
const char *const scanProbeSql = R"(with scanari as (
    select id_tranz, cod_bare, cant
    from doc_poz_marfa_tm
    where data_doc = :pdata_doc
      and tip_doc  = :ptip_doc
      and nr_doc   = :pnr_doc
)
select (select md5(string_agg(coalesce(id_tranz, '') || ':' || coalesce(cant::text, ''), ',' order by id_tranz, cant))
        from scanari) as scanari,
       (select md5(string_agg(coalesce(doc_poz.articol, '') || ':' || coalesce(doc_poz.cant::text, '') || ':'
                              || coalesce(articol.cod_bare, ''), ',' order by doc_poz.articol, doc_poz.cant))
        from doc_poz
        left outer join articol on doc_poz.articol = articol.articol
        where doc_poz.data_doc = :pdata_doc
          and doc_poz.tip_doc  = :ptip_doc
          and doc_poz.nr_doc   = :pnr_doc) as pozitii,
       (select md5(string_agg(articol || ':' || cod_bare, ',' order by articol, cod_bare))
        from articol
        where cod_bare in (select cod_bare from scanari)) as coduri
)";

// The inner select sums cant per barcode and document over the days from :pDataIncep to :pDataSf,
// both included as between does. The left joins keep a sum whose document, type or article is
// missing, with nulls in those columns.
const char *const deliveryAnalysisSql = R"(select articol.articol,
       a.cod_bare,
       a.data_doc,
       a.tip_doc,
       a.nr_doc,
       doc.tip_doc_fel,
       doc.data_anulare,
       doc.magazie_sursa,
       doc.magazie_dest,
       a.cant,
       tip_doc.stoc_intrare,
       tip_doc.stoc_iesire
from
(
select cod_bare,
       data_doc,
       tip_doc,
       nr_doc,
       sum(cant) as cant
from doc_poz_marfa_tm
where data_doc between :pDataIncep and :pDataSf
group by cod_bare,
       data_doc,
       tip_doc,
       nr_doc
) as a left outer join doc on a.data_doc = doc.data_doc
                          and a.tip_doc  = doc.tip_doc
                          and a.nr_doc   = doc.nr_doc
       left outer join tip_doc on a.tip_doc = tip_doc.tip_doc
       left outer join articol on a.cod_bare = articol.cod_bare
order by a.cod_bare,
         a.data_doc,
         a.tip_doc,
         a.nr_doc
;
)";

FieldDefs deliveryAnalysisFields()
{
    return FieldDefs{textField("articol", 200, true, true), textField("cod_bare", 48, false, true)} + documentKeyFields()
           + FieldDefs{textField("tip_doc_fel", 15), field("data_anulare", FieldKind::DateTime),
                       textField("magazie_sursa", 5), textField("magazie_dest", 5), field("cant", FieldKind::Float, false, true),
                       field("stoc_intrare", FieldKind::Boolean, true, true), field("stoc_iesire", FieldKind::Boolean, true, true)};
}

// The service lines reuse this spelling as well, since their query shares the article function's
// parameter names.
const KeyParamNames articleCoverageKey{QStringLiteral("pdatadoc"), QStringLiteral("ptipdoc"), QStringLiteral("pnrdoc")};
// Shared by the scans list and the probe, whose statements both use the underscored names.
const KeyParamNames documentScansKey{QStringLiteral("pdata_doc"), QStringLiteral("ptip_doc"), QStringLiteral("pnr_doc")};

} // namespace wms
