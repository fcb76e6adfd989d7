-- A few thousand documents whose every field the document list looks at is
-- drawn at random, with a fixed seed so that each run loads the same ones:
-- every listing rule is met and missed many times, alone and together.
-- Days 6 to 14 May 2024; work point PL1 (M1, M2), PL2 (W2); warehouse NP has
-- no work point, ZZ is no warehouse at all; lines name stockable articles
-- (S*), services (N*) and articles missing from articol (X*).
select setseed(0.2024);

create function pg_temp.pick(choices text[]) returns text language sql volatile
    as $$ select choices[1 + floor(random() * cardinality(choices))::int] $$;

insert into magazie values ('M1', 'PL1'), ('M2', 'PL1'), ('W2', 'PL2'), ('NP', null);
insert into articol (articol, da_nu_stocabil) values
    ('S1', true), ('S2', true), ('S3', true), ('S4', true), ('N1', false), ('N2', false);

insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, magazie_sursa, magazie_dest, partener,
                 partener_punct_lucru, data_stoc, data_listare, data_anulare)
select date '2024-05-06' + floor(random() * 9)::int,
       pg_temp.pick('{AVZ_C,AVZ_C,FactCI,FactCI,BT,NIR,NIR,NIR,Inv,InvPret,FactFI,PVC+/-}'),
       i::text,
       pg_temp.pick('{NULL,NULL,"Marfa din aviz",Marfa,""}'),
       pg_temp.pick('{M1,M1,M2,W2,NP,ZZ,NULL}'),
       pg_temp.pick('{M2,NULL}'),
       pg_temp.pick('{"Client 1","Client 2",NULL}'),
       pg_temp.pick('{Sediu,NULL}'),
       case when random() < 0.75 then timestamp '2024-05-06 08:00' + floor(random() * 9000) * interval '1 min' end,
       case when random() < 0.3 then timestamp '2024-05-14 10:00' end,
       case when random() < 0.15 then timestamp '2024-05-14 11:00' end
from generate_series(1, 3000) i;

-- Up to four lines a document; an article may come back on several lines.
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant)
select d.data_doc, d.tip_doc, d.nr_doc, scv, pg_temp.pick('{S1,S2,S3,S4,S1,N1,N2,X1}'), 1
from doc d, generate_series(1, 4) scv
where random() < 0.45;

-- Up to three sources a document, supplier invoices (FactFI) or not, on
-- different days, so that the least of several is not simply the first made.
insert into doc_creare
select d.data_doc, d.tip_doc, d.nr_doc, date '2024-05-01' + floor(random() * 3)::int,
       pg_temp.pick('{FactFI,FactFI,FactCI}'), 'F' || d.nr_doc || '-' || k
from doc d, generate_series(1, 3) k
where random() < 0.4;

insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent)
select 't' || d.nr_doc || '-' || k, d.data_doc, d.tip_doc, d.nr_doc, '111', 1, 'ana'
from doc d, generate_series(1, 2) k
where random() < 0.2;

-- Inventory difference reports name an inventory (or, now and then, an
-- AVZ_C) as their base, each part of the key missing at times; so do some
-- supplier invoices, which must not close anything.
with base as (
    select data_doc, tip_doc, nr_doc, row_number() over (order by nr_doc::int) as n, count(*) over () as of
    from doc
    where tip_doc in ('Inv', 'InvPret', 'AVZ_C')
)
update doc
set data_doc_baza = case when random() < 0.85 then base.data_doc end,
    tip_doc_baza  = case when random() < 0.85 then base.tip_doc end,
    nr_doc_baza   = case when random() < 0.85 then base.nr_doc end
from base
where doc.tip_doc in ('PVC+/-', 'FactFI')
  and base.n = 1 + doc.nr_doc::int * 7919 % base.of;
