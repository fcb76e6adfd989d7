-- The registry database as the program may rely on it: a company name to the
-- server of its own database. Nothing else of the registry is read.
create table m_firma (
    nume_firma varchar(200) primary key,
    ip text,
    port integer,
    db_name text,
    activ boolean
);
