-- The company database of the demo and the benchmark: the contract's schema
-- (db/contract/company.sql, which every statement of the program is tested
-- on) and what the demo and the benchmark add to its tables. No statement of
-- the program may rely on anything this file adds.
\ir contract/company.sql

-- Keys, lengths, defaults and required values as a real company database has
-- them, where the contract leaves them open.
alter table aplicatie_mob
    alter column aplicatie_mob type varchar(100),
    alter column activ set default true,
    alter column activ set not null;
alter table aplicatie_mob_emitent alter column aplicatie_mob type varchar(100);
alter table articol
    alter column cod_bare type varchar(48),
    alter column cod_art type varchar(20),
    alter column da_nu_stocabil set default true,
    alter column da_nu_stocabil set not null;
alter table tip_doc
    alter column stoc_intrare set default false,
    alter column stoc_intrare set not null,
    alter column stoc_iesire set default false,
    alter column stoc_iesire set not null;
alter table doc_poz
    alter column articol set not null,
    alter column um set default 'buc',
    alter column um set not null;
alter table doc_poz_marfa_tm
    alter column data_doc set not null,
    alter column tip_doc set not null,
    alter column nr_doc set not null,
    alter column cod_bare set not null,
    alter column cant set not null,
    alter column emitent set not null;

-- Columns the demo's and the benchmark's rows carry beyond the contract's:
-- the audit log's key and moment, an article's unit, a line's shelf, a
-- scan's moment.
alter table super_login_log_apl
    add column id bigserial primary key,
    add column data_ora timestamp not null default now();
alter table articol add column um varchar(5) not null default 'buc';
alter table doc_poz add column locatie varchar(10);
alter table doc_poz_marfa_tm add column data_ora timestamp not null default now();

-- An article's shelves in a warehouse, which the contract's view leaves
-- empty: here they have a table of their own, and the view reads it.
create table magazie_articol_locatie (
    magazie varchar(5) not null,
    articol varchar(200) not null,
    locatie varchar(10) not null,
    primary key (magazie, articol, locatie)
);

create or replace view view_magazie_articol_locatie_agg as
select magazie,
       articol,
       string_agg(locatie, ', ' order by locatie) as locatie_agg
from magazie_articol_locatie
group by magazie, articol;

-- The contract's function over what this database adds: the line's shelf,
-- and the article's shelves looked up by key. Per article of the document:
-- the quantity on the document and the quantity scanned, plus the articles
-- scanned but absent from the document. A barcode that no article carries
-- stands on its own row with no article; a barcode carried by several
-- articles counts for the first of them by name.
create or replace function o_q_scanare_stoc_doc(p_data_doc date, p_tip_doc text, p_nr_doc text)
returns table (data_doc date, tip_doc varchar(7), nr_doc varchar(15), articol varchar(200),
               cant double precision, cant_scanata double precision, cod_bare varchar(48),
               locatie_linie varchar(10), locatie_agg text)
language sql stable as $$
    with linii as (
        select dp.articol, sum(coalesce(dp.cant, 0)) as cant, min(dp.locatie) as locatie_linie
        from doc_poz dp
        where dp.data_doc = p_data_doc and dp.tip_doc = p_tip_doc and dp.nr_doc = p_nr_doc
        group by dp.articol
    ), scanari as (
        select s.cod_bare,
               (select min(a.articol) from articol a where a.cod_bare = s.cod_bare) as articol,
               sum(s.cant) as cant
        from doc_poz_marfa_tm s
        where s.data_doc = p_data_doc and s.tip_doc = p_tip_doc and s.nr_doc = p_nr_doc
        group by s.cod_bare
    ), scanari_articol as (
        select articol, min(cod_bare) as cod_bare, sum(cant) as cant
        from scanari
        group by articol, case when articol is null then cod_bare end
    )
    select p_data_doc,
           p_tip_doc::varchar(7),
           p_nr_doc::varchar(15),
           coalesce(l.articol, s.articol),
           coalesce(l.cant, 0),
           coalesce(s.cant, 0),
           coalesce(a.cod_bare, s.cod_bare),
           l.locatie_linie,
           -- the article's locations in the source warehouse, looked up by key
           -- rather than through the view, which would group every location
           (select string_agg(m.locatie, ', ' order by m.locatie)
            from doc d
            join magazie_articol_locatie m on m.magazie = d.magazie_sursa
            where d.data_doc = p_data_doc and d.tip_doc = p_tip_doc and d.nr_doc = p_nr_doc
              and m.articol = coalesce(l.articol, s.articol))
    from linii l
    full join scanari_articol s on s.articol = l.articol
    left join articol a on a.articol = coalesce(l.articol, s.articol)
    order by 4 nulls last, 7
$$;

-- Indexes, each for the queries it serves. The primary keys already serve:
-- doc (data_doc, ...) the document list's "data_doc >= start" and every lookup
-- by document key; doc_poz (key, scv) the lines of a document and the picking
-- list; doc_creare (key, source key) the document list's supplier invoice of a
-- receiving note, least first; magazie_articol_locatie the locations view.

-- Scans by document key: "Scanat" (exists per document), the scan viewer's
-- transaction list and o_q_scanare_stoc_doc; by document date, the delivery
-- analysis' "data_doc between start and end".
create index doc_poz_marfa_tm_doc on doc_poz_marfa_tm (data_doc, tip_doc, nr_doc);

-- Article by barcode: the scan viewer's and the delivery analysis' join of
-- scans to articles, and o_q_scanare_stoc_doc.
create index articol_cod_bare on articol (cod_bare);

-- The document list's stockable-line count, per document: the articles of its
-- lines read from the index alone, each looked up among the stockable ones.
-- A hash lookup is the cheapest per line, and the count makes one per line.
create index doc_poz_doc_articol on doc_poz (data_doc, tip_doc, nr_doc) include (articol);
create index articol_stocabil on articol using hash (articol) where da_nu_stocabil;

-- The document list's test, per inventory, whether an inventory difference
-- report names it as its base.
create index doc_pvc_baza on doc (data_doc_baza, tip_doc_baza, nr_doc_baza)
    where tip_doc = 'PVC+/-';

-- The document list's join of the source warehouse to the user's work point.
create index magazie_punct_lucru on magazie (eu_punct_lucru);
