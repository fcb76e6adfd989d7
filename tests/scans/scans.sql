insert into magazie values ('M1', 'PL1'), ('M2', 'PL1');
insert into articol (articol, cod_bare, da_nu_stocabil) values
    ('Apa', '111', true), ('Lapte', '222', true), ('Suc', '333', true), ('Suc promo', '333', true), ('Fara cod', null, true),
    ('Transport marfa', null, false);
insert into tip_doc values ('AVZ_C', false, true), ('NIR', true, false), ('BT', true, true);
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, magazie_sursa, magazie_dest, data_stoc, data_anulare) values
    ('2024-05-10', 'AVZ_C', 'D1', 'Marfa', 'M1', null, '2024-05-10 08:00', null),
    ('2024-05-01', 'NIR', 'N1', null, 'M1', 'M2', '2024-05-01 08:00', null),
    ('2024-05-31', 'BT', 'B1', null, 'M1', 'M2', '2024-05-31 08:00', null),
    ('2024-04-30', 'AVZ_C', 'OLD', null, 'M1', null, '2024-04-30 08:00', null),
    ('2024-06-01', 'AVZ_C', 'NEW', null, 'M1', null, '2024-06-01 08:00', null),
    ('2024-05-20', 'AVZ_C', 'X1', null, 'M1', null, '2024-05-20 08:00', '2024-05-21 10:00'),
    ('2024-06-10', 'AVZ_C', 'S1', 'Marfa', 'M1', null, '2024-06-10 08:00', null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values
    ('2024-05-10', 'AVZ_C', 'D1', 1, 'Apa', 10), ('2024-05-10', 'AVZ_C', 'D1', 2, 'Lapte', 5),
    ('2024-05-10', 'AVZ_C', 'D1', 3, 'Fara cod', 1),
    ('2024-05-01', 'NIR', 'N1', 1, 'Apa', 3),
    -- a delivery with a service line and an article without a barcode, all else scanned
    ('2024-06-10', 'AVZ_C', 'S1', 1, 'Apa', 2), ('2024-06-10', 'AVZ_C', 'S1', 2, 'Transport marfa', 1),
    ('2024-06-10', 'AVZ_C', 'S1', 3, 'Fara cod', 1), ('2024-06-10', 'AVZ_C', 'S1', 4, 'Lapte', 1);
insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent, id_terminal) values
    ('s03', '2024-05-10', 'AVZ_C', 'D1', '111', 4, 'ana', 'HH1'),
    ('s01', '2024-05-10', 'AVZ_C', 'D1', '111', 3, 'ana', 'HH1'),
    ('s02', '2024-05-10', 'AVZ_C', 'D1', '222', 5, 'dan', 'HH2'),
    ('s04', '2024-05-10', 'AVZ_C', 'D1', '999', 1, 'dan', null),
    ('s05', '2024-05-10', 'AVZ_C', 'D1', '333', 2, 'ana', 'HH1'),
    ('n1', '2024-05-01', 'NIR', 'N1', '111', 1, 'ana', null),
    ('n2', '2024-05-01', 'NIR', 'N1', '111', 2, 'ana', null),
    ('b1', '2024-05-31', 'BT', 'B1', '222', 1, 'ana', null),
    ('o1', '2024-04-30', 'AVZ_C', 'OLD', '111', 9, 'ana', null),
    ('w1', '2024-06-01', 'AVZ_C', 'NEW', '111', 9, 'ana', null),
    ('x1', '2024-05-20', 'AVZ_C', 'X1', '222', 2, 'ana', null),
    ('g1', '2024-05-15', 'AVZ_C', 'GHOST', '111', 1, 'ana', null),
    ('t1', '2024-06-10', 'AVZ_C', 'S1', '111', 2, 'ana', 'HH1'),
    ('t2', '2024-06-10', 'AVZ_C', 'S1', '222', 1, 'ana', 'HH1');
