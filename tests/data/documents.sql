insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, data_stoc) values
    ('2024-03-01', 'AVZ_C', '1', 'M1', 'Client Unu', '2024-03-01 08:00'),
    ('2024-03-01', 'BT', '2', 'M1', null, '2024-03-01 09:00'),
    ('2024-03-02', 'NIR', '3', 'M1', 'Furnizor', '2024-03-02 10:00');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values
    ('2024-03-01', 'AVZ_C', '1', 1, 'Apa', 2),
    ('2024-03-01', 'AVZ_C', '1', 2, 'Paine', 3),
    ('2024-03-01', 'BT', '2', 1, 'Lapte', 2.5);
