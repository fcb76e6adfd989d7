insert into magazie values ('M1', 'PL1');
insert into partener values ('Lactate SA', 'PRD1'), ('Panif', 'PRD2');
insert into articol (articol, cod_bare, cod_art, producator, da_nu_stocabil) values
    ('Apa', '111', 'A1', 'Lactate SA', true),
    ('Lapte', '222', 'L1', 'Lactate SA', true),
    ('Malai vrac', null, null, null, true),
    ('Transport', null, 'S1', null, false);
insert into magazie_articol_locatie values ('M1', 'Apa', 'A-01'), ('M1', 'Apa', 'A-02'), ('M1', 'Lapte', 'F-1');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, partener_punct_lucru, data_stoc) values
    ('2024-05-10', 'AVZ_C', '77', 'M1', 'Bistro <b>"Ana" & Co''s</b>', null, '2024-05-10 08:00'),
    ('2024-05-10', 'AVZ_C', '78', 'M1', 'Client', 'Depozit', '2024-05-10 08:00'),
    ('2024-05-10', 'BT', '5', 'M1', null, null, '2024-05-10 08:00');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values
    ('2024-05-10', 'AVZ_C', '77', 1, 'Lapte', 3),
    ('2024-05-10', 'AVZ_C', '77', 2, 'Transport', 1),
    ('2024-05-10', 'AVZ_C', '77', 3, 'Apa', 2),
    ('2024-05-10', 'AVZ_C', '77', 4, 'Malai vrac', 2.5),
    ('2024-05-10', 'AVZ_C', '78', 2, 'Apa', 1),
    ('2024-05-10', 'AVZ_C', '78', 1, 'Apa', null),
    ('2024-05-10', 'BT', '5', 1, 'Transport', 1);
-- A long document for the printed pages.
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, data_stoc)
values ('2024-05-10', 'AVZ_C', '200', 'M1', 'Client mare', '2024-05-10 08:00');
insert into articol (articol, cod_bare, da_nu_stocabil)
select 'Articol ' || lpad(i::text, 3, '0'), (5940000000000 + i)::text, true from generate_series(1, 200) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant)
select '2024-05-10', 'AVZ_C', '200', i, 'Articol ' || lpad(i::text, 3, '0'), 1 from generate_series(1, 200) i;
-- Shelves for the walking order and codes of every kind for the barcodes:
-- valid EAN-13s, a 13-digit code with a wrong check digit, texts, one the
-- barcode library refuses (outside Latin-1), none; an article on two shelves
-- whose names sort differently as text and as numbers, equal shelves, an
-- empty shelf and none.
insert into articol (articol, cod_bare, da_nu_stocabil) values
    ('Zahar', '4006381333931', true),
    ('Faina', '5901234123457', true),
    ('Cafea', 'ABC-123', true),
    ('Ceai', '5941234000017', true),
    ('Ulei', null, true),
    ('Orez', 'Ț-12', true),
    ('Bere', 'A&B<1>"''', true),
    ('Miere', 'm-7', true);
insert into magazie_articol_locatie values
    ('M1', 'Zahar', 'A10'), ('M1', 'Faina', 'A2'), ('M1', 'Cafea', 'A2'), ('M1', 'Ceai', 'A2'),
    ('M1', 'Ulei', 'B1'), ('M1', 'Bere', ''), ('M1', 'Miere', 'A10'), ('M1', 'Miere', 'A3');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, data_stoc)
values ('2024-05-10', 'AVZ_C', '300', 'M1', 'Magazin', '2024-05-10 08:00');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values
    ('2024-05-10', 'AVZ_C', '300', 1, 'Zahar', 10),
    ('2024-05-10', 'AVZ_C', '300', 2, 'Ulei', 0.1),
    ('2024-05-10', 'AVZ_C', '300', 3, 'Cafea', 0.2),
    ('2024-05-10', 'AVZ_C', '300', 4, 'Orez', 0.3),
    ('2024-05-10', 'AVZ_C', '300', 5, 'Faina', 2),
    ('2024-05-10', 'AVZ_C', '300', 6, 'Bere', 24),
    ('2024-05-10', 'AVZ_C', '300', 7, 'Miere', 1),
    ('2024-05-10', 'AVZ_C', '300', 8, 'Ceai', 3),
    ('2024-05-10', 'AVZ_C', '300', 9, 'Cafea', 1.5);
