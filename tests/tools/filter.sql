insert into magazie values ('M1', 'PL1');
insert into articol (articol, cod_bare, da_nu_stocabil) values
    ('Apa', '111', true), ('Abc', '222', true), ('O''Brien', '333', true), ('Lapte', '444', true);
insert into tip_doc values ('AVZ_C', false, true), ('BT', true, true);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, data_stoc, data_listare) values
    ('2021-09-30', 'AVZ_C', '1', 'M1', 'Client', '2021-09-30 08:00', '2021-09-30 10:00'),
    ('2021-09-30', 'BT', '2', 'M1', null, '2021-09-30 08:00', null),
    ('2021-09-29', 'AVZ_C', '3', 'M1', 'Client', '2021-09-29 08:00', null),
    ('2021-10-01', 'AVZ_C', '4', 'M1', 'Client', '2021-10-01 08:00', '2021-10-01 09:00');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant)
select d.data_doc, d.tip_doc, d.nr_doc, a.n, a.articol, a.n
from doc d, (values (1, 'Apa'), (2, 'Abc'), (3, 'O''Brien'), (4, 'Lapte')) as a(n, articol);
insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) values
    ('t1', '2021-09-30', 'AVZ_C', '1', '111', 1, 'ana'),
    ('t2', '2021-09-30', 'AVZ_C', '1', '222', 2, 'ana'),
    ('t3', '2021-09-30', 'AVZ_C', '1', '444', 3, 'dan');
