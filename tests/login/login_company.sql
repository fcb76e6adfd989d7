-- The registry table lives in the same scratch database, so that one server
-- plays both the registry and the company.
create table m_firma (nume_firma varchar(200) primary key, ip text, port integer, db_name text, activ boolean);
insert into m_firma values ('ACME', '127.0.0.1', current_setting('port')::integer, current_database(), true);

insert into emitent (emitent, operator_parola, eu_punct_lucru, cod_casier_pos, magazie_sursa_default,
                     da_nu_modif_data_listare, da_nu_fact_pe_calc)
values ('ana', 's3cret', 'PL Cluj', 'C01', 'M1', true, true);
insert into emitent (emitent, operator_parola, eu_punct_lucru, discontinued) values ('old', 'oldpass', 'PL Cluj', true);
insert into aplicatie_mob (aplicatie_mob, activ)
values ('wWmsXQ', true), ('mWmsTEZ', true), ('wSmsKasbel', true), ('Inactiva', false);
insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('mWmsTEZ', 'ana', 'sef');
insert into eu (eu, jas_ip) values ('Prima', '10.0.0.5:8080'), ('A doua', '10.0.0.6:443');
