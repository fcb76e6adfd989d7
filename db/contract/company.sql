-- The company database as the program may rely on it: the tables, columns,
-- view and function it reads and the two things it writes (a document's
-- listing date and one audit row per login), and nothing more. Other software
-- owns the company database; a statement of the program that needs anything
-- beyond this file would fail on a real one. db/company.sql holds more, for the
-- demo and the benchmark. Types and lengths as agreed; the keys are ours, for
-- the tests' rows.

-- The users: the login reads every field its result set declares.
create table emitent (
    emitent varchar(100) primary key,
    operator_parola varchar(20),
    discontinued boolean not null default false,
    eu_punct_lucru varchar(50) not null default '',
    cod_casier_pos varchar(10),
    magazie_sursa_default varchar(5),
    da_nu_modif_data_listare boolean not null default false,
    da_nu_fact_pe_calc boolean not null default false,
    emitent_corect varchar(100),
    banca_eu_default varchar(100),
    cont_banca_eu_default varchar(28),
    casa varchar(50),
    moneda varchar(3),
    magazie_dest_default varchar(5),
    functie varchar(30),
    com_int varchar(25),
    loc varchar(25),
    nr_obiect varchar(20),
    ci_nume varchar(30),
    ci_serie varchar(3),
    ci_nr varchar(25),
    ci_elib varchar(25),
    cnp varchar(25),
    transport_mijloc varchar(25),
    transport_nr varchar(25),
    em_email_adr varchar(50),
    tel_fix varchar(30),
    tel_mobil varchar(30),
    em_outgoing_email_server varchar(50),
    em_outgoing_email_user varchar(50),
    em_outgoing_email_psw varchar(50),
    lang varchar(15),
    rol_web varchar(25),
    rol_win varchar(25),
    web_theme varchar(25),
    este_emitent boolean not null default false,
    este_operator boolean not null default false,
    este_comisionar boolean not null default false,
    este_sofer boolean not null default false,
    da_nu_schimbare_pl boolean not null default false,
    da_nu_adaugare_partener boolean not null default false,
    da_nu_adaugare_articol boolean not null default false,
    da_nu_acces_la_politica_pret boolean not null default false,
    da_nu_acces_limita_creditare boolean not null default false,
    prez_of_stoc_fact_cl boolean not null default false,
    prez_of_stoc_av_exp boolean not null default false,
    prez_of_stoc_bte boolean not null default false,
    prez_of_stoc_bc boolean not null default false,
    pret_fact_cl_cu_tva boolean not null default false,
    da_nu_modif_nr_fact_pe_calc boolean not null default false,
    da_nu_fact_autocopy boolean not null default false,
    da_nu_aviz_autocopy boolean not null default false,
    da_nu_modif_data_livrare boolean not null default false,
    da_nu_fact_ci_rosu boolean,
    em_outgoing_email_secure boolean not null default false,
    em_outlook boolean not null default false,
    vede_pret_stoc boolean,
    nr_zile_prezentare_doc integer,
    em_outgoing_email_port integer,
    proc_comisionar double precision,
    ci_data_elib date,
    data_ins date not null default current_date,
    data_export timestamp,
    data_import timestamp
);

-- The own-company record: every field the login's result set declares.
create table eu (
    jas_ip text,
    cod_cci varchar(20) not null default '',
    atribut_fiscal varchar(3),
    tip_societate varchar(20),
    reg_comert_jud varchar(5),
    reg_comert_nr varchar(7),
    reg_comert_jud_suc varchar(5),
    reg_comert_nr_suc varchar(7),
    cnp_a varchar(13),
    eu varchar(100),
    eu_sediu varchar(30),
    trezoreria varchar(100),
    trezoreria_cont varchar(28),
    tara varchar(3) not null default '',
    localit varchar(30) not null default '',
    adresa varchar(100) not null default '',
    telefon varchar(50),
    fax varchar(50),
    email_adr varchar(50),
    web_adr varchar(50),
    nr_insp_munca varchar(15),
    formula_calcul_co varchar(30),
    formula_calcul_avans_q varchar(30),
    nr_autorizatie_alcool varchar(30),
    metoda_stoc varchar(4) not null default '',
    tip_contabilitate varchar(20) not null default '',
    strada varchar(50),
    nr_strada varchar(10),
    bloc varchar(10),
    scara varchar(5),
    etaj varchar(5),
    apt varchar(5),
    sector varchar(1),
    cod_postal_adresa varchar(6),
    sup_eu_denumire varchar(100),
    sup_eu_cui varchar(13),
    eu_cui varchar(13),
    eu_cif varchar(13),
    eu_reprezentant_legal varchar(100),
    cod_caen varchar(6),
    tip_administrare_soc varchar(50),
    capital_social varchar(100),
    casa_asig_sanatate varchar(2),
    nr_licenta_turism varchar(20),
    mod_plata_tva varchar(20),
    gln varchar(13),
    reges_cod_tip_angajator varchar(20),
    reges_cod_forma_organizare varchar(70),
    reges_cod_forma_juridica varchar(48),
    reges_cod_tip_societate varchar(30),
    reges_cod_forma_proprietate varchar(8),
    reges_cod_act_id_pf varchar(25),
    jas_ip_ext text,
    da_nu_modif_ore_prez boolean,
    da_nu_dimin_avans_cu_ret boolean,
    da_nu_scadere_stoc_in_viitor boolean not null default false,
    da_nu_impozit_profit boolean not null default false,
    da_nu_nevoi_firma boolean not null default false,
    da_nu_platitor_tva_in_vama boolean,
    prez_of_stoc_fact_cl boolean not null default false,
    da_nu_postcalcul boolean not null default false,
    prez_of_stoc_av_exp boolean not null default false,
    prez_of_stoc_bte boolean not null default false,
    prez_of_stoc_bc boolean not null default false,
    pret_fact_cl_cu_tva boolean not null default false,
    pret_nir_cu_tva boolean not null default false,
    pret_cmd_client_cu_tva boolean not null default false,
    da_nu_tva_neexigibil boolean not null default false,
    da_nu_list_fact_pr_ctl boolean not null default false,
    da_nu_list_fact_neop_stoc boolean not null default false,
    da_nu_bon_pe_calc boolean not null default false,
    da_nu_cmd_pe_extrasb boolean not null default false,
    da_nu_fact_pe_calc boolean not null default false,
    da_nu_fact_autocopy boolean not null default false,
    da_nu_aviz_autocopy boolean not null default false,
    da_nu_nir_in_mag_dest boolean not null default false,
    da_nu_politica_pret_punct_lucru boolean not null default false,
    da_nu_nota_c_fara_restrictie boolean not null default false,
    da_nu_mon_cont_tip_doc boolean not null default false,
    da_nu_balanta_pe_obiective boolean not null default false,
    da_nu_rezervare_stoc boolean not null default false,
    da_nu_contare_avz_c boolean not null default false,
    da_nu_contare_nirad boolean not null default false,
    da_nu_autoinchidere_cmd_client boolean not null default false,
    da_nu_autoinchidere_cmd_furn boolean not null default false,
    da_nu_institutie_publica boolean not null default false,
    da_nu_balanta_pe_subunitati boolean not null default false,
    da_nu_b_casa_stoc boolean not null default false,
    da_nu_b_casa_articol boolean not null default false,
    da_nu_salarii_in_postcalcul boolean not null default false,
    da_nu_turism_in_comision boolean not null default false,
    da_nu_confirmare_comanda boolean not null default false,
    da_nu_micro_intreprindere boolean not null default false,
    da_nu_tva_nededus_cont_separat boolean not null default false,
    formula_calcul_penalitati integer,
    rotunjire_avans integer,
    rotunjire_lichidare integer,
    nr_pers_hand_suta_ang double precision,
    proc_avans_co double precision,
    proc_avans double precision,
    proc_diminuare_bugetari double precision,
    proc_impozit_profit double precision,
    proc_deductibilitate double precision,
    norma double precision not null default 0,
    val_limita_casa_lei double precision,
    proc_penaliz_intirziere double precision,
    cod_forma_proprietate double precision,
    cod_forma_organizare double precision,
    cod_tip_societate double precision,
    cod_siruta double precision,
    reg_comert_data date,
    reg_comert_data_suc date,
    data_incep_activitate date not null default current_date,
    data_gen_fact date,
    data_denominare date not null default current_date,
    data_avans date,
    data_lichidare date
);

create table aplicatie_mob (
    aplicatie_mob text primary key,
    activ boolean
);

create table aplicatie_mob_emitent (
    aplicatie_mob text not null,
    emitent varchar(100) not null,
    rol text,
    primary key (aplicatie_mob, emitent)
);

-- One row per login; no key and no moment: the insert names its three columns.
create table super_login_log_apl (
    utiliz varchar(200),
    aplic varchar(200),
    actiune varchar(100)
);

create table partener (
    partener varchar(100) primary key,
    cod_partener varchar(20)
);

create table articol (
    articol varchar(200) primary key,
    cod_bare text,
    cod_art text,
    producator varchar(100), -- a partener
    da_nu_stocabil boolean
);

create table magazie (
    magazie varchar(5) primary key,
    eu_punct_lucru varchar(50)
);

create table tip_doc (
    tip_doc varchar(7) primary key,
    stoc_intrare boolean,
    stoc_iesire boolean
);

create table doc (
    data_doc date not null,
    tip_doc varchar(7) not null,
    nr_doc varchar(15) not null,
    tip_doc_fel varchar(15),
    magazie_sursa varchar(5),
    magazie_dest varchar(5),
    partener varchar(100),
    partener_punct_lucru varchar(50),
    data_stoc timestamp,
    data_listare timestamp,
    data_anulare timestamp,
    data_doc_baza date,
    tip_doc_baza varchar(7),
    nr_doc_baza varchar(15),
    primary key (data_doc, tip_doc, nr_doc)
);

create table doc_poz (
    data_doc date not null,
    tip_doc varchar(7) not null,
    nr_doc varchar(15) not null,
    scv integer not null,
    articol varchar(200),
    cant double precision,
    um varchar(5),
    primary key (data_doc, tip_doc, nr_doc, scv)
);

create table doc_creare (
    data_doc date not null,
    tip_doc varchar(7) not null,
    nr_doc varchar(15) not null,
    data_doc_sursa date not null,
    tip_doc_sursa varchar(7) not null,
    nr_doc_sursa varchar(15) not null,
    primary key (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
);

-- Scan transactions sent by the handhelds.
create table doc_poz_marfa_tm (
    id_tranz varchar(30) primary key,
    data_doc date,
    tip_doc varchar(7),
    nr_doc varchar(15),
    cod_bare varchar(48),
    cant double precision,
    emitent varchar(100),
    id_terminal varchar(50),
    lot varchar(20),
    data_expirare date
);

-- An article's shelves in a warehouse, as one text. The real database builds
-- it from location tables the program does not rely on; with none of those
-- here, it has its columns and no rows.
create view view_magazie_articol_locatie_agg as
select null::varchar(5) as magazie,
       null::varchar(200) as articol,
       null::text as locatie_agg
where false;

-- Per article of the document: the quantity on the document and the quantity
-- scanned, plus the articles scanned but absent from the document (a barcode
-- no article carries on a row of its own, with no article). The lines carry
-- no location here, and the article's shelves come from the view.
create function o_q_scanare_stoc_doc(p_data_doc date, p_tip_doc text, p_nr_doc text)
returns table (data_doc date, tip_doc varchar(7), nr_doc varchar(15), articol varchar(200),
               cant double precision, cant_scanata double precision, cod_bare varchar(48),
               locatie_linie varchar(10), locatie_agg text)
language sql stable as $$
    with linii as (
        select dp.articol, sum(coalesce(dp.cant, 0)) as cant
        from doc_poz dp
        where dp.data_doc = p_data_doc and dp.tip_doc = p_tip_doc and dp.nr_doc = p_nr_doc
        group by dp.articol
    ), scanari as (
        select s.cod_bare,
               (select min(a.articol) from articol a where a.cod_bare = s.cod_bare) as articol,
               sum(s.cant) as cant
        from doc_poz_marfa_tm s
        where s.data_doc = p_data_doc and s.tip_doc = p_tip_doc and s.nr_doc = p_nr_doc
        group by s.cod_bare
    ), scanari_articol as (
        select articol, min(cod_bare) as cod_bare, sum(cant) as cant
        from scanari
        group by articol, case when articol is null then cod_bare end
    )
    select p_data_doc,
           p_tip_doc::varchar(7),
           p_nr_doc::varchar(15),
           coalesce(l.articol, s.articol)::varchar(200),
           coalesce(l.cant, 0),
           coalesce(s.cant, 0),
           coalesce(a.cod_bare, s.cod_bare)::varchar(48),
           null::varchar(10),
           (select v.locatie_agg
            from doc d
            join view_magazie_articol_locatie_agg v on v.magazie = d.magazie_sursa
            where d.data_doc = p_data_doc and d.tip_doc = p_tip_doc and d.nr_doc = p_nr_doc
              and v.articol = coalesce(l.articol, s.articol))
    from linii l
    full join scanari_articol s on s.articol = l.articol
    left join articol a on a.articol = coalesce(l.articol, s.articol)
    order by 4 nulls last, 7
$$;
