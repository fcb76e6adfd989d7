-- A large company for the benchmarks, loaded into a database made from the
-- schema template:  psql -v scale=1 -f db/bench.sql
-- At scale 1: one work point, 100,000 articles, 1,000,000 documents over the
-- five years up to today, 10,000,000 lines, 5,000,000 scans.
\set ON_ERROR_STOP on
select (100000 * :scale)::int as articles, (1000000 * :scale)::int as documents,
       (5000000 * :scale)::int as scans \gset

insert into magazie values ('M1', 'PL1'), ('M2', 'PL1');
insert into tip_doc values ('AVZ_C', false, true), ('FactCI', false, true), ('BT', true, true),
    ('NIR', true, false), ('Inv', true, true), ('InvPret', false, false), ('FactFI', true, false), ('PVC+/-', true, true);
insert into partener select 'Producator ' || i, 'P' || i from generate_series(1, 1000) i;
insert into articol (articol, cod_bare, cod_art, producator, da_nu_stocabil)
select 'Articol ' || lpad(i::text, 6, '0'), (5940000000000 + i)::text, 'A' || i, 'Producator ' || (1 + i % 1000), i % 20 <> 0
from generate_series(1, :articles) i;
insert into magazie_articol_locatie
select 'M1', 'Articol ' || lpad(i::text, 6, '0'), 'L-' || (i % 400) || '-' || (i % 7) from generate_series(1, :articles) i;

-- Document i: its day counts back from today, its type by i mod 20. Each
-- document gets five scans of five different barcodes.
create temporary table bench_doc as
select i,
       current_date - ((:documents - i) * 1826::bigint / :documents)::int as data_doc,
       case when i % 20 < 10 then 'AVZ_C' when i % 20 < 14 then 'FactCI' when i % 20 < 16 then 'BT'
            when i % 20 < 18 then 'NIR' when i % 20 = 18 then 'Inv' else 'InvPret' end as tip_doc,
       i::text as nr_doc
from generate_series(1, :documents) i;

insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, magazie_sursa, magazie_dest, partener, data_stoc,
                 data_listare, data_anulare)
select data_doc, tip_doc, nr_doc, case when tip_doc = 'FactCI' and i % 7 = 0 then 'Marfa din aviz' end,
       case when i % 10 = 0 then 'M2' else 'M1' end, case when tip_doc = 'BT' then 'M2' end,
       'Client ' || (i % 5000), data_doc + time '08:00', case when i % 3 = 0 then data_doc + time '09:00' end,
       case when i % 97 = 0 then data_doc + time '17:00' end
from bench_doc;

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant)
select d.data_doc, d.tip_doc, d.nr_doc, j, 'Articol ' || lpad((1 + (d.i * 7 + j * 7919) % :articles)::text, 6, '0'), 1 + (d.i + j) % 12
from bench_doc d, generate_series(1, 10) j;

insert into doc_creare
select data_doc, tip_doc, nr_doc, data_doc - 1, 'FactFI', 'F' || nr_doc from bench_doc where tip_doc = 'NIR' and i % 3 <> 0;

insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent, id_terminal)
select 'T' || k, d.data_doc, d.tip_doc, d.nr_doc, (5940000000000 + 1 + (d.i * 7 + (k / :documents) * 7919) % :articles)::text,
       1 + k % 5, 'user' || (k % 20), 'HH-' || (k % 30)
from generate_series(1, :scans) k
join bench_doc d on d.i = 1 + (k % :documents);

vacuum analyze magazie, tip_doc, partener, articol, magazie_articol_locatie, doc, doc_poz, doc_creare, doc_poz_marfa_tm;
