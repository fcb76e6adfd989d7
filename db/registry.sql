-- The registry database: a company name to the server of its own database.
create table m_firma (
    nume_firma varchar(200) primary key,
    ip text,
    port integer,
    db_name text,
    activ boolean default true
);
