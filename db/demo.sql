-- A small distribution company: work point "PL Cluj" with warehouses M1 and
-- M2, and "PL Turda" with T1. Dates are relative to today, so the document
-- browser's default window (three days back) always shows documents.

insert into eu (eu, cod_cci, tara, localit, adresa, metoda_stoc, tip_contabilitate, jas_ip)
values ('Demo Distributie SRL', 'RO1234567', 'RO', 'Cluj-Napoca', 'Str. Fabricii 12', 'CMP', 'partida dubla',
        '10.0.0.5:8080');

insert into emitent (emitent, operator_parola, eu_punct_lucru, cod_casier_pos, magazie_sursa_default,
                     da_nu_modif_data_listare, emitent_corect, functie)
values ('ana', 'ana123', 'PL Cluj', 'C01', 'M1', true, 'Ana Pop', 'gestionar'),
       ('dan', 'dan123', 'PL Turda', 'C02', 'T1', false, 'Dan Rus', 'gestionar');
insert into emitent (emitent, operator_parola, eu_punct_lucru, discontinued, emitent_corect)
values ('mihai', 'mihai123', 'PL Cluj', true, 'Mihai Ilie (plecat)');

insert into aplicatie_mob (aplicatie_mob, activ)
values ('wWmsXQ', true), ('mWmsTEZ', true), ('wSmsKasbel', false);
insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol)
values ('wWmsXQ', 'ana', 'gestionar'), ('mWmsTEZ', 'ana', 'gestionar');

insert into partener (partener, cod_partener) values
    ('Market Central SRL', 'P100'),
    ('Mega Image Floresti', 'P101'),
    ('Cafe & Bistro <Napoca>', 'P102'),
    ('Lactate Somes SA', 'PRD01'),
    ('Panificatia Ardealul', 'PRD02'),
    ('Bauturi Carpati SRL', 'PRD03'),
    ('Import Furnizor SRL', 'F200');

insert into articol (articol, cod_bare, cod_art, producator, um, da_nu_stocabil) values
    ('Apa minerala 2L', '5941234000017', 'A001', 'Bauturi Carpati SRL', 'buc', true),
    ('Apa plata 0.5L', '5941234000024', 'A002', 'Bauturi Carpati SRL', 'buc', true),
    ('Branza telemea 1kg', '5941234000031', 'L001', 'Lactate Somes SA', 'kg', true),
    ('Iaurt natural 140g', '5941234000048', 'L002', 'Lactate Somes SA', 'buc', true),
    ('Lapte 3.5% 1L', '5941234000055', 'L003', 'Lactate Somes SA', 'buc', true),
    ('Paine alba 500g', '5941234000062', 'P001', 'Panificatia Ardealul', 'buc', true),
    ('Cozonac cu nuca', '5941234000079', 'P002', 'Panificatia Ardealul', 'buc', true),
    ('Suc portocale 1L', '5941234000086', 'A003', 'Bauturi Carpati SRL', 'buc', true),
    ('Suc portocale 1L (promo)', '5941234000086', 'A003P', 'Bauturi Carpati SRL', 'buc', true),
    ('Malai vrac', null, null, null, 'kg', true),
    ('Transport marfa', null, 'S001', null, 'buc', false),
    ('Servicii montaj rafturi', null, 'S002', null, 'ora', false);

insert into magazie (magazie, eu_punct_lucru) values ('M1', 'PL Cluj'), ('M2', 'PL Cluj'), ('T1', 'PL Turda');

insert into magazie_articol_locatie (magazie, articol, locatie) values
    ('M1', 'Apa minerala 2L', 'A-01-1'), ('M1', 'Apa minerala 2L', 'A-01-2'),
    ('M1', 'Apa plata 0.5L', 'A-02-1'),
    ('M1', 'Branza telemea 1kg', 'F-01-1'),
    ('M1', 'Iaurt natural 140g', 'F-02-1'), ('M1', 'Lapte 3.5% 1L', 'F-02-2'),
    ('M1', 'Paine alba 500g', 'P-01-1'), ('M1', 'Cozonac cu nuca', 'P-01-2'),
    ('M1', 'Suc portocale 1L', 'A-03-1'),
    ('M2', 'Apa minerala 2L', 'B-10-1'), ('M2', 'Lapte 3.5% 1L', 'B-20-4');

insert into tip_doc (tip_doc, stoc_intrare, stoc_iesire) values
    ('AVZ_C', false, true), ('FactCI', false, true), ('BT', true, true), ('NIR', true, false),
    ('Inv', true, true), ('InvPret', false, false), ('FactFI', true, false), ('PVC+/-', true, true);

-- d(n): n days from today
create temporary view zi as select current_date as azi;

insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, magazie_sursa, magazie_dest, partener,
                 partener_punct_lucru, data_stoc, data_listare, data_anulare, data_doc_baza, tip_doc_baza, nr_doc_baza)
select azi + d, t, nr, fel, ms, md, p, ppl,
       case when booked then (azi + d)::timestamp + time '08:30' end,
       listed, cancelled, bd, bt, bn
from zi, (values
    -- goods-out notes: two on one day so that number order shows (9 before 10, as text)
    (0, 'AVZ_C', '10', null, 'M1', null, 'Market Central SRL', 'Magazin Centru', true, null::timestamp, null::timestamp, null::date, null, null),
    (0, 'AVZ_C', '9', null, 'M1', null, 'Cafe & Bistro <Napoca>', 'Terasa', true, null, null, null, null, null),
    (-1, 'AVZ_C', '8', null, 'M2', null, 'Mega Image Floresti', 'Depozit', true, current_date - 1 + time '10:15', null, null, null, null),
    -- only services: not listed
    (-1, 'AVZ_C', '7', null, 'M1', null, 'Market Central SRL', null, true, null, null, null, null, null),
    -- not booked in stock yet: not listed
    (-2, 'AVZ_C', '6', null, 'M1', null, 'Market Central SRL', null, false, null, null, null, null, null),
    -- cancelled: not listed
    (-2, 'AVZ_C', '5', null, 'M1', null, 'Market Central SRL', null, true, null, current_date - 1 + time '16:00', null, null, null),
    -- customer invoices: a plain one, one with an empty kind, one made from a note (not listed)
    (-1, 'FactCI', '2001', 'Marfa', 'M1', null, 'Mega Image Floresti', 'Magazin 2', true, null, null, null, null, null),
    (-2, 'FactCI', '2002', null, 'M1', null, 'Market Central SRL', null, true, null, null, null, null, null),
    (-2, 'FactCI', '2003', 'Marfa din aviz', 'M1', null, 'Market Central SRL', null, true, null, null, null, null, null),
    -- transfer notes: one with only non-stockable lines is still listed
    (0, 'BT', '301', null, 'M1', 'M2', null, null, true, null, null, null, null, null),
    (-1, 'BT', '302', null, 'M2', 'M1', null, null, true, null, null, null, null, null),
    -- receiving notes: with and without a supplier invoice behind them
    (-1, 'NIR', '401', null, 'M1', null, 'Import Furnizor SRL', null, true, null, null, null, null, null),
    (-1, 'NIR', '402', null, 'M1', null, 'Import Furnizor SRL', null, true, null, null, null, null, null),
    (-3, 'FactFI', 'F-77', null, null, 'M1', 'Import Furnizor SRL', null, true, null, null, null, null, null),
    -- inventories: one already closed by a difference report (not listed)
    (0, 'Inv', '501', null, 'M1', null, null, null, false, null, null, null, null, null),
    (-2, 'Inv', '502', null, 'M1', null, null, null, false, null, null, null, null, null),
    (-1, 'PVC+/-', '502', null, 'M1', null, null, null, true, null, null, current_date - 2, 'Inv', '502'),
    (-1, 'InvPret', '601', null, 'M2', null, null, null, false, null, null, null, null, null),
    -- next week, listed: there is no upper bound
    (7, 'AVZ_C', '11', null, 'M1', null, 'Market Central SRL', 'Magazin Centru', true, null, null, null, null, null),
    -- before the default window
    (-10, 'AVZ_C', '3', null, 'M1', null, 'Market Central SRL', null, true, current_date - 9 + time '09:00', null, null, null, null),
    -- another work point
    (0, 'AVZ_C', 'T-1', null, 'T1', null, 'Market Central SRL', null, true, null, null, null, null, null)
) as v(d, t, nr, fel, ms, md, p, ppl, booked, listed, cancelled, bd, bt, bn);

insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
select azi - 1, 'NIR', '401', azi - 3, 'FactFI', 'F-77' from zi;

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, um)
select azi + d, t, nr, scv, a, c, um
from zi, (values
    (0, 'AVZ_C', '10', 1, 'Apa minerala 2L', 24.0, 'buc'),
    (0, 'AVZ_C', '10', 2, 'Lapte 3.5% 1L', 12.0, 'buc'),
    (0, 'AVZ_C', '10', 3, 'Paine alba 500g', 30.0, 'buc'),
    (0, 'AVZ_C', '10', 4, 'Apa minerala 2L', 6.0, 'buc'),
    (0, 'AVZ_C', '10', 5, 'Transport marfa', 1.0, 'buc'),
    (0, 'AVZ_C', '10', 6, 'Malai vrac', 2.5, 'kg'),
    (0, 'AVZ_C', '9', 1, 'Cozonac cu nuca', 4.0, 'buc'),
    (0, 'AVZ_C', '9', 2, 'Suc portocale 1L', 12.0, 'buc'),
    (-1, 'AVZ_C', '8', 1, 'Apa minerala 2L', 48.0, 'buc'),
    (-1, 'AVZ_C', '8', 2, 'Lapte 3.5% 1L', 24.0, 'buc'),
    (-1, 'AVZ_C', '7', 1, 'Transport marfa', 1.0, 'buc'),
    (-1, 'AVZ_C', '7', 2, 'Servicii montaj rafturi', 3.0, 'ora'),
    (-2, 'AVZ_C', '6', 1, 'Apa plata 0.5L', 10.0, 'buc'),
    (-2, 'AVZ_C', '5', 1, 'Apa plata 0.5L', 10.0, 'buc'),
    (-1, 'FactCI', '2001', 1, 'Branza telemea 1kg', 3.5, 'kg'),
    (-1, 'FactCI', '2001', 2, 'Iaurt natural 140g', 40.0, 'buc'),
    (-2, 'FactCI', '2002', 1, 'Iaurt natural 140g', 20.0, 'buc'),
    (-2, 'FactCI', '2003', 1, 'Iaurt natural 140g', 20.0, 'buc'),
    (0, 'BT', '301', 1, 'Transport marfa', 1.0, 'buc'),
    (-1, 'BT', '302', 1, 'Apa minerala 2L', 12.0, 'buc'),
    (-1, 'NIR', '401', 1, 'Suc portocale 1L', 60.0, 'buc'),
    (-1, 'NIR', '401', 2, 'Apa plata 0.5L', 120.0, 'buc'),
    (-1, 'NIR', '402', 1, 'Lapte 3.5% 1L', 36.0, 'buc'),
    (0, 'Inv', '501', 1, 'Apa minerala 2L', 100.0, 'buc'),
    (0, 'Inv', '501', 2, 'Branza telemea 1kg', 8.25, 'kg'),
    (-2, 'Inv', '502', 1, 'Paine alba 500g', 15.0, 'buc'),
    (-1, 'InvPret', '601', 1, 'Apa minerala 2L', 40.0, 'buc'),
    (7, 'AVZ_C', '11', 1, 'Cozonac cu nuca', 10.0, 'buc'),
    (-10, 'AVZ_C', '3', 1, 'Paine alba 500g', 5.0, 'buc'),
    (0, 'AVZ_C', 'T-1', 1, 'Paine alba 500g', 5.0, 'buc')
) as v(d, t, nr, scv, a, c, um);

insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent, id_terminal, lot, data_expirare)
select id, azi + d, t, nr, cb, c, 'ana', term, lot, exp
from zi, (values
    ('T1-000101', 0, 'AVZ_C', '10', '5941234000017', 24.0, 'HH-01', null::text, null::date),
    ('T1-000102', 0, 'AVZ_C', '10', '5941234000055', 6.0, 'HH-01', 'L2412', current_date + 9),
    ('T1-000103', 0, 'AVZ_C', '10', '5941234000055', 4.0, 'HH-02', 'L2412', current_date + 9),
    ('T1-000106', 0, 'AVZ_C', '10', '5941234000055', 2.0, 'HH-02', 'L2412', current_date + 9),
    ('T1-000104', 0, 'AVZ_C', '10', '5941234999999', 1.0, 'HH-02', null, null),
    ('T1-000105', 0, 'AVZ_C', '9', '5941234000086', 12.0, 'HH-01', null, null),
    ('T1-000090', -1, 'NIR', '401', '5941234000086', 58.0, 'HH-03', 'S77', current_date + 120),
    ('T1-000091', -1, 'NIR', '401', '5941234000024', 120.0, 'HH-03', null, null),
    ('T1-000092', -1, 'NIR', '401', '5941234000017', 6.0, 'HH-03', null, null),
    ('T1-000080', 0, 'Inv', '501', '5941234000017', 97.0, 'HH-02', null, null),
    ('T1-000070', -2, 'AVZ_C', '5', '5941234000024', 10.0, 'HH-01', null, null),
    ('T1-000060', -1, 'AVZ_C', '99', '5941234000017', 2.0, 'HH-04', null, null)
) as v(id, d, t, nr, cb, c, term, lot, exp);
