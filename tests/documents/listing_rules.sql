-- Work point PL1 (warehouses M1, M2), PL2 (W2); the search starts 2024-05-08.
insert into magazie values ('M1', 'PL1'), ('M2', 'PL1'), ('W2', 'PL2'), ('NP', null);
insert into partener values ('Lactate SA', 'PRD1');
insert into articol (articol, cod_bare, cod_art, producator, da_nu_stocabil) values
    ('Apa', '111', 'A1', null, true), ('Servicii', null, 'S1', null, false), ('Lapte', '222', 'L1', 'Lactate SA', true);
insert into tip_doc values ('AVZ_C', false, true), ('BT', true, true), ('NIR', true, false), ('FactCI', false, true),
    ('Inv', true, true), ('InvPret', false, false), ('FactFI', true, false), ('PVC+/-', true, true);

insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, data_stoc, data_anulare, tip_doc_fel,
                 data_doc_baza, tip_doc_baza, nr_doc_baza) values
    ('2024-05-10', 'AVZ_C', 'A1', 'M1', '2024-05-10 08:00', null, null, null, null, null),
    ('2024-05-10', 'AVZ_C', 'A2', 'M1', '2024-05-10 08:00', null, null, null, null, null), -- services only
    ('2024-05-10', 'AVZ_C', 'A3', 'M1', null, null, null, null, null, null),               -- not in stock
    ('2024-05-10', 'AVZ_C', 'A4', 'M1', '2024-05-10 08:00', '2024-05-10 09:00', null, null, null, null), -- cancelled
    ('2024-05-10', 'AVZ_C', 'A5', 'W2', '2024-05-10 08:00', null, null, null, null, null), -- other work point
    ('2024-05-10', 'AVZ_C', 'A6', null, '2024-05-10 08:00', null, null, null, null, null), -- no warehouse
    ('2024-05-10', 'AVZ_C', 'A7', 'ZZ', '2024-05-10 08:00', null, null, null, null, null), -- unknown warehouse
    ('2024-05-10', 'AVZ_C', 'A8', 'NP', '2024-05-10 08:00', null, null, null, null, null), -- warehouse of no point
    ('2024-05-09', 'AVZ_C', '9', 'M2', '2024-05-09 08:00', null, null, null, null, null),
    ('2024-05-09', 'AVZ_C', '10', 'M2', '2024-05-09 08:00', null, null, null, null, null),
    ('2024-05-07', 'AVZ_C', 'B0', 'M1', '2024-05-07 08:00', null, null, null, null, null), -- before the start
    ('2024-05-08', 'AVZ_C', 'B1', 'M1', '2024-05-08 08:00', null, null, null, null, null), -- on the start
    ('2024-06-30', 'AVZ_C', 'B2', 'M1', '2024-06-30 08:00', null, null, null, null, null), -- in the future
    ('2024-05-10', 'BT', 'T1', 'M1', '2024-05-10 08:00', null, null, null, null, null),    -- services only, listed
    ('2024-05-10', 'BT', 'T2', 'M1', null, null, null, null, null, null),                  -- not in stock
    ('2024-05-10', 'NIR', 'N1', 'M1', '2024-05-10 08:00', null, null, null, null, null),   -- from a FactFI
    ('2024-05-10', 'NIR', 'N2', 'M1', '2024-05-10 08:00', null, null, null, null, null),   -- from nothing
    ('2024-05-10', 'NIR', 'N3', 'M1', '2024-05-10 08:00', null, null, null, null, null),   -- from a FactCI
    ('2024-05-10', 'FactCI', 'F1', 'M1', '2024-05-10 08:00', null, 'Marfa din aviz', null, null, null),
    ('2024-05-10', 'FactCI', 'F2', 'M1', '2024-05-10 08:00', null, null, null, null, null),
    ('2024-05-10', 'FactCI', 'F3', 'M1', '2024-05-10 08:00', null, 'Marfa', null, null, null),
    ('2024-05-10', 'FactCI', 'F4', 'M1', '2024-05-10 08:00', null, null, null, null, null), -- services only
    ('2024-05-10', 'Inv', 'I1', 'M1', null, null, null, null, null, null),
    ('2024-05-10', 'Inv', 'I2', 'M1', null, null, null, null, null, null),                -- closed by a PVC
    ('2024-05-10', 'Inv', 'I3', 'M1', null, null, null, null, null, null),                -- named by an incomplete PVC
    ('2024-05-10', 'InvPret', 'P1', 'M1', null, null, null, null, null, null),
    ('2024-05-10', 'FactFI', 'X1', 'M1', '2024-05-10 08:00', null, null, null, null, null), -- not a listed type
    ('2024-05-11', 'PVC+/-', 'V1', 'M1', '2024-05-11 08:00', null, null, '2024-05-10', 'Inv', 'I2'),
    ('2024-05-11', 'PVC+/-', 'V2', 'M1', '2024-05-11 08:00', null, null, null, 'Inv', 'I3');

insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant)
select d.data_doc, d.tip_doc, d.nr_doc, 1, 'Apa', 5 from doc d where d.nr_doc not in ('A2', 'T1', 'F4');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant)
select d.data_doc, d.tip_doc, d.nr_doc, 2, 'Servicii', 1 from doc d where d.nr_doc in ('A1', 'A2', 'T1', 'F4');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values
    ('2024-05-10', 'AVZ_C', 'A1', 3, 'Lapte', 2.5), ('2024-05-10', 'NIR', 'N1', 2, 'Lapte', 4);

insert into doc_creare values
    ('2024-05-10', 'NIR', 'N1', '2024-05-01', 'FactFI', 'FF-1'),
    ('2024-05-10', 'NIR', 'N3', '2024-05-01', 'FactCI', 'FC-1');

insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent)
values ('t1', '2024-05-10', 'AVZ_C', 'A1', '111', 5, 'ana');
