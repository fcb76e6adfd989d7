-- The demo company in the registry; psql variable "port" is the cluster's port.
insert into m_firma (nume_firma, ip, port, db_name, activ)
values ('DEMO', '127.0.0.1', :port, 'tez1', true)
on conflict (nume_firma) do update set ip = excluded.ip, port = excluded.port, db_name = excluded.db_name;
