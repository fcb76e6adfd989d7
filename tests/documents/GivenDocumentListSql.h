#pragma once

// The document list's query as it was given, kept verbatim: the rewrite in
// src/documents/u_wDocumenteWMS.cpp must list the same rows (tests) and is
// timed beside it (bench/app_bench). The program itself no longer runs it.
inline constexpr const char *givenDocumentListSql = R"(select doc.data_doc,
       doc.tip_doc,
       doc.nr_doc,
       doc.tip_doc_fel,
       doc.magazie_sursa,
       doc.magazie_dest,
       doc.partener,
       doc.partener_punct_lucru,
       doc.data_stoc,
       doc.data_listare,

       dp_nr_poz_stocabile.nr_poz_stocabile,

       nir_din_factfi.data_doc_sursa,
       nir_din_factfi.tip_doc_sursa,
       nir_din_factfi.nr_doc_sursa,

       exists (select * from doc_poz_marfa_tm where data_doc = doc.data_doc and tip_doc = doc.tip_doc and nr_doc = doc.nr_doc) as are_scanari

from doc left outer join magazie on doc.magazie_sursa = magazie.magazie
         left outer join tip_doc on doc.tip_doc = tip_doc.tip_doc
         left outer join (
                          select distinct on (data_doc, tip_doc, nr_doc)
                                 data_doc,
                                 tip_doc,
                                 nr_doc,
                                 data_doc_sursa,
                                 tip_doc_sursa,
                                 nr_doc_sursa
                          from doc_creare
                          where tip_doc = 'NIR'
                            and tip_doc_sursa = 'FactFI'
                         ) as nir_din_factfi on doc.data_doc = nir_din_factfi.data_doc
                                            and doc.tip_doc  = nir_din_factfi.tip_doc
                                            and doc.nr_doc   = nir_din_factfi.nr_doc
         left outer join (
                          select doc_poz.data_doc,
                                 doc_poz.tip_doc,
                                 doc_poz.nr_doc,
                                 count(*) as nr_poz_stocabile
                          from doc_poz left outer join articol on doc_poz.articol = articol.articol
                          where articol.da_nu_stocabil
                          group by doc_poz.data_doc,
                                   doc_poz.tip_doc,
                                   doc_poz.nr_doc
                         ) as dp_nr_poz_stocabile on doc.data_doc = dp_nr_poz_stocabile.data_doc
                                                 and doc.tip_doc  = dp_nr_poz_stocabile.tip_doc
                                                 and doc.nr_doc   = dp_nr_poz_stocabile.nr_doc
where doc.data_doc >= :pDataIncep
  and doc.tip_doc in ('AVZ_C', 'FactCI', 'BT', 'NIR', 'Inv', 'InvPret')
  and case when doc.tip_doc in ('AVZ_C', 'FactCI', 'BT', 'NIR') and doc.data_stoc is null then false else true end
  and doc.data_anulare is null
  and case when doc.tip_doc = 'NIR' and nir_din_factfi.data_doc is null then false else true end
  and case when doc.tip_doc in ('AVZ_C', 'FactCI') and dp_nr_poz_stocabile.nr_poz_stocabile is null then false else true end
  and case when doc.tip_doc = 'FactCI' and doc.tip_doc_fel = 'Marfa din aviz' then false else true end
  and case when doc.tip_doc in ('Inv', 'InvPret') and (doc.data_doc, doc.tip_doc, doc.nr_doc) in (select distinct on (data_doc_baza, tip_doc_baza, nr_doc_baza)
                                                                 data_doc_baza,
                                                                 tip_doc_baza,
                                                                 nr_doc_baza
                                                    from doc
                                                    where tip_doc = 'PVC+/-'
                                                      and data_doc_baza is not null
                                                      and tip_doc_baza  is not null
                                                      and nr_doc_baza   is not null) then false else true end
  and magazie.eu_punct_lucru = :pEuPL
order by doc.data_doc desc,
         doc.tip_doc,
         doc.nr_doc desc
;
)";
