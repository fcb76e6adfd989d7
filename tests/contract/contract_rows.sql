-- A little of everything the program reads, on the contract's columns alone:
-- user ana of work point PL1, a goods-out note with a stockable line and
-- scans, a receiving note from a supplier invoice, all on 2024-05-10.
insert into emitent (emitent, operator_parola, eu_punct_lucru, cod_casier_pos, magazie_sursa_default)
values ('ana', 'ana123', 'PL1', 'C01', 'M1');
insert into eu (eu, jas_ip) values ('Contract SRL', '10.0.0.5:8443');
insert into aplicatie_mob (aplicatie_mob, activ) values ('wWmsXQ', true);
insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('wWmsXQ', 'ana', 'gestionar');

insert into partener values ('Lactate SA', 'PRD1'), ('Client', 'CL1');
insert into articol values ('Lapte', '5941234000017', 'L1', 'Lactate SA', true),
                           ('Transport', null, 'S1', null, false);
insert into magazie values ('M1', 'PL1');
insert into tip_doc values ('AVZ_C', false, true), ('NIR', true, false), ('FactFI', false, false);

insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, partener_punct_lucru, data_stoc) values
    ('2024-05-10', 'AVZ_C', '1', 'M1', 'Client', 'Depozit', '2024-05-10 08:00'),
    ('2024-05-10', 'NIR', '2', 'M1', 'Lactate SA', null, '2024-05-10 09:00');
insert into doc_poz values ('2024-05-10', 'AVZ_C', '1', 1, 'Lapte', 3, 'buc'),
                           ('2024-05-10', 'AVZ_C', '1', 2, 'Transport', 1, 'buc'),
                           ('2024-05-10', 'NIR', '2', 1, 'Lapte', 10, 'buc');
insert into doc_creare values ('2024-05-10', 'NIR', '2', '2024-05-09', 'FactFI', 'F-100');
insert into doc_poz_marfa_tm values
    ('T1', '2024-05-10', 'AVZ_C', '1', '5941234000017', 2, 'ana', 'HH-1', 'L24', '2025-01-31'),
    ('T2', '2024-05-10', 'AVZ_C', '1', '0000000000000', 1, 'ana', 'HH-1', null, null);
