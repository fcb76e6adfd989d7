insert into emitent (emitent, operator_parola, eu_punct_lucru) values ('ana', 'secret', 'PL Cluj');
insert into eu (eu, jas_ip) values ('Prima', '10.0.0.5:8080'), ('A doua', 'x');
insert into aplicatie_mob (aplicatie_mob, activ) values ('wWmsXQ', true);
insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('wWmsXQ', 'ana', 'gestionar');
