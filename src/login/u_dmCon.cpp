/*
 * Builds the connection module. The connections come from the settings through the Connections
 * base, and five result sets on the company database are declared with their queries, field lists
 * and named parameters. The field lists for emitent and eu are built by functions that push each
 * column in turn from tables of names, sizes and required flags. Four sets are read-only, and the
 * login log set names super_login_log_apl as its table to update. Last, the session starts with
 * the user and password that the settings give.
 */
#include "login/u_dmCon.h"

#include "config/Settings.h"

using namespace wms;

namespace {

// The result has 8 leading fields, then 27 texts, 22 booleans, 2 integers, 1 float, 2 dates and 2
// date-times: 64 fields in all.
FieldDefs emitentFields()
{
    // The fields read or filtered on, then the rest by kind in declaration order.
    FieldDefs f{
        textField("emitent", 100, true),
        textField("operator_parola", 20),
        field("discontinued", FieldKind::Boolean, true),
        textField("eu_punct_lucru", 50, true),
        textField("cod_casier_pos", 10),
        textField("magazie_sursa_default", 5),
        field("da_nu_modif_data_listare", FieldKind::Boolean, true),
        field("da_nu_fact_pe_calc", FieldKind::Boolean, true),
    };
    // Each pair is a column name and its size; the loop makes each one a text field with no
    // required flag passed.
    const std::pair<const char *, int> texts[] = {
        {"emitent_corect", 100}, {"banca_eu_default", 100}, {"cont_banca_eu_default", 28}, {"casa", 50},
        {"moneda", 3}, {"magazie_dest_default", 5}, {"functie", 30}, {"com_int", 25}, {"loc", 25},
        {"nr_obiect", 20}, {"ci_nume", 30}, {"ci_serie", 3}, {"ci_nr", 25}, {"ci_elib", 25}, {"cnp", 25},
        {"transport_mijloc", 25}, {"transport_nr", 25}, {"em_email_adr", 50}, {"tel_fix", 30},
        {"tel_mobil", 30}, {"em_outgoing_email_server", 50}, {"em_outgoing_email_user", 50},
        {"em_outgoing_email_psw", 50}, {"lang", 15}, {"rol_web", 25}, {"rol_win", 25}, {"web_theme", 25}};
    for (const auto &[name, size] : texts)
        f.push_back(textField(QLatin1String(name), size));
    // Booleans with their required flag; only da_nu_fact_ci_rosu and vede_pret_stoc are passed
    // false.
    const std::pair<const char *, bool> booleans[] = {
        {"este_emitent", true}, {"este_operator", true}, {"este_comisionar", true}, {"este_sofer", true},
        {"da_nu_schimbare_pl", true}, {"da_nu_adaugare_partener", true}, {"da_nu_adaugare_articol", true},
        {"da_nu_acces_la_politica_pret", true}, {"da_nu_acces_limita_creditare", true},
        {"prez_of_stoc_fact_cl", true}, {"prez_of_stoc_av_exp", true}, {"prez_of_stoc_bte", true},
        {"prez_of_stoc_bc", true}, {"pret_fact_cl_cu_tva", true}, {"da_nu_modif_nr_fact_pe_calc", true},
        {"da_nu_fact_autocopy", true}, {"da_nu_aviz_autocopy", true}, {"da_nu_modif_data_livrare", true},
        {"da_nu_fact_ci_rosu", false}, {"em_outgoing_email_secure", true}, {"em_outlook", true},
        {"vede_pret_stoc", false}};
    for (const auto &[name, required] : booleans)
        f.push_back(field(QLatin1String(name), FieldKind::Boolean, required));
    // The remaining fields by kind; of these, only data_ins is marked required.
    f.push_back(field("nr_zile_prezentare_doc", FieldKind::Integer));
    f.push_back(field("em_outgoing_email_port", FieldKind::Integer));
    f.push_back(field("proc_comisionar", FieldKind::Float));
    f.push_back(field("ci_data_elib", FieldKind::Date));
    f.push_back(field("data_ins", FieldKind::Date, true));
    f.push_back(field("data_export", FieldKind::DateTime));
    f.push_back(field("data_import", FieldKind::DateTime));
    return f;
}

// The field list for eu: jas_ip first, then the texts, jas_ip_ext, the booleans, integers, floats
// and dates, in that order.
FieldDefs euFields()
{
    // jas_ip leads the list; Login reads it by name after opening dsEu to choose the report
    // server's protocol.
    FieldDefs f{field("jas_ip", FieldKind::LongText)};
    // Triples of name, size and required flag; only cod_cci, tara, localit, adresa, metoda_stoc
    // and tip_contabilitate are required.
    const std::tuple<const char *, int, bool> texts[] = {
        {"cod_cci", 20, true}, {"atribut_fiscal", 3, false}, {"tip_societate", 20, false},
        {"reg_comert_jud", 5, false}, {"reg_comert_nr", 7, false}, {"reg_comert_jud_suc", 5, false},
        {"reg_comert_nr_suc", 7, false}, {"cnp_a", 13, false}, {"eu", 100, false}, {"eu_sediu", 30, false},
        {"trezoreria", 100, false}, {"trezoreria_cont", 28, false}, {"tara", 3, true}, {"localit", 30, true},
        {"adresa", 100, true}, {"telefon", 50, false}, {"fax", 50, false}, {"email_adr", 50, false},
        {"web_adr", 50, false}, {"nr_insp_munca", 15, false}, {"formula_calcul_co", 30, false},
        {"formula_calcul_avans_q", 30, false}, {"nr_autorizatie_alcool", 30, false}, {"metoda_stoc", 4, true},
        {"tip_contabilitate", 20, true}, {"strada", 50, false}, {"nr_strada", 10, false}, {"bloc", 10, false},
        {"scara", 5, false}, {"etaj", 5, false}, {"apt", 5, false}, {"sector", 1, false},
        {"cod_postal_adresa", 6, false}, {"sup_eu_denumire", 100, false}, {"sup_eu_cui", 13, false},
        {"eu_cui", 13, false}, {"eu_cif", 13, false}, {"eu_reprezentant_legal", 100, false},
        {"cod_caen", 6, false}, {"tip_administrare_soc", 50, false}, {"capital_social", 100, false},
        {"casa_asig_sanatate", 2, false}, {"nr_licenta_turism", 20, false}, {"mod_plata_tva", 20, false},
        {"gln", 13, false}, {"reges_cod_tip_angajator", 20, false}, {"reges_cod_forma_organizare", 70, false},
        {"reges_cod_forma_juridica", 48, false}, {"reges_cod_tip_societate", 30, false},
        {"reges_cod_forma_proprietate", 8, false}, {"reges_cod_act_id_pf", 25, false}};
    for (const auto &[name, size, required] : texts)
        f.push_back(textField(QLatin1String(name), size, required));
    f.push_back(field("jas_ip_ext", FieldKind::LongText));
    // All booleans are required except da_nu_modif_ore_prez, da_nu_dimin_avans_cu_ret and
    // da_nu_platitor_tva_in_vama.
    const std::pair<const char *, bool> booleans[] = {
        {"da_nu_modif_ore_prez", false}, {"da_nu_dimin_avans_cu_ret", false},
        {"da_nu_scadere_stoc_in_viitor", true}, {"da_nu_impozit_profit", true}, {"da_nu_nevoi_firma", true},
        {"da_nu_platitor_tva_in_vama", false}, {"prez_of_stoc_fact_cl", true}, {"da_nu_postcalcul", true},
        {"prez_of_stoc_av_exp", true}, {"prez_of_stoc_bte", true}, {"prez_of_stoc_bc", true},
        {"pret_fact_cl_cu_tva", true}, {"pret_nir_cu_tva", true}, {"pret_cmd_client_cu_tva", true},
        {"da_nu_tva_neexigibil", true}, {"da_nu_list_fact_pr_ctl", true}, {"da_nu_list_fact_neop_stoc", true},
        {"da_nu_bon_pe_calc", true}, {"da_nu_cmd_pe_extrasb", true}, {"da_nu_fact_pe_calc", true},
        {"da_nu_fact_autocopy", true}, {"da_nu_aviz_autocopy", true}, {"da_nu_nir_in_mag_dest", true},
        {"da_nu_politica_pret_punct_lucru", true}, {"da_nu_nota_c_fara_restrictie", true},
        {"da_nu_mon_cont_tip_doc", true}, {"da_nu_balanta_pe_obiective", true}, {"da_nu_rezervare_stoc", true},
        {"da_nu_contare_avz_c", true}, {"da_nu_contare_nirad", true}, {"da_nu_autoinchidere_cmd_client", true},
        {"da_nu_autoinchidere_cmd_furn", true}, {"da_nu_institutie_publica", true},
        {"da_nu_balanta_pe_subunitati", true}, {"da_nu_b_casa_stoc", true}, {"da_nu_b_casa_articol", true},
        {"da_nu_salarii_in_postcalcul", true}, {"da_nu_turism_in_comision", true},
        {"da_nu_confirmare_comanda", true}, {"da_nu_micro_intreprindere", true},
        {"da_nu_tva_nededus_cont_separat", true}};
    for (const auto &[name, required] : booleans)
        f.push_back(field(QLatin1String(name), FieldKind::Boolean, required));
    // Three integer fields, with no required flag passed.
    for (const char *name : {"formula_calcul_penalitati", "rotunjire_avans", "rotunjire_lichidare"})
        f.push_back(field(QLatin1String(name), FieldKind::Integer));
    // Of the float fields, only norma is required.
    const std::pair<const char *, bool> floats[] = {
        {"nr_pers_hand_suta_ang", false}, {"proc_avans_co", false}, {"proc_avans", false},
        {"proc_diminuare_bugetari", false}, {"proc_impozit_profit", false}, {"proc_deductibilitate", false},
        {"norma", true}, {"val_limita_casa_lei", false}, {"proc_penaliz_intirziere", false},
        {"cod_forma_proprietate", false}, {"cod_forma_organizare", false}, {"cod_tip_societate", false},
        {"cod_siruta", false}};
    for (const auto &[name, required] : floats)
        f.push_back(field(QLatin1String(name), FieldKind::Float, required));
    // Of the date fields, only data_incep_activitate and data_denominare are required.
    const std::pair<const char *, bool> dates[] = {
        {"reg_comert_data", false}, {"reg_comert_data_suc", false}, {"data_incep_activitate", true},
        {"data_gen_fact", false}, {"data_denominare", true}, {"data_avans", false}, {"data_lichidare", false}};
    for (const auto &[name, required] : dates)
        f.push_back(field(QLatin1String(name), FieldKind::Date, required));
    return f;
}

} // namespace

// Base classes are initialised before members, so the Connections base exists before the result
// sets take the address of its conTez.
TdmCon::TdmCon(const Settings &settings, const QString &applicationKey, QObject *parent)
    : QObject(parent),
      Connections(settings, applicationKey),
      dsEmitent(&conTez,
                QStringLiteral("select *\n"
                               "from emitent\n"
                               "where emitent = :pEmitent\n"
                               "  and operator_parola = :pP\n"
                               "  and not discontinued"),
                emitentFields()),
      dsAplicatieMob(&conTez, QStringLiteral("select *\n"
                                             "from aplicatie_mob\n"
                                             "where lower(aplicatie_mob) = lower(:pAplicatieMob)\n"
                                             "  and activ\n"
                                             ";")),
      dsAplicatieMobEmitent(&conTez,
                            QStringLiteral("select *\n"
                                           "from aplicatie_mob_emitent\n"
                                           "where lower(aplicatie_mob) = lower(:pAplicatieMob)\n"
                                           "  and emitent              = :pEmitent\n"
                                           ";"),
                            {textField("aplicatie_mob", 100, true), textField("emitent", 100, true),
                             field("rol", FieldKind::LongText)}),
      dsEu(&conTez, QStringLiteral("select *\nfrom eu\n;"), euFields()),
      dsSuperLoginLogApl(&conTez,
                         QStringLiteral("select utiliz,\n"
                                        "       aplic,\n"
                                        "       actiune\n"
                                        "from super_login_log_apl\n"
                                        ";"),
                         {textField("utiliz", 200), textField("aplic", 200), textField("actiune", 100)})
{
    // The module is named so that it can be found by its object name.
    setObjectName(QStringLiteral("dmCon"));
    // dsSuperLoginLogApl is left out, because it is the one set of the five that names a table to
    // update.
    for (ResultSet *ds : {&dsEmitent, &dsAplicatieMob, &dsAplicatieMobEmitent, &dsEu})
        ds->setReadOnly(true);
    // The user and the password, both set by Login from the login window before it opens
    // dsEmitent.
    for (const char *p : {"pEmitent", "pP"})
        dsEmitent.declareParam(QLatin1String(p), FieldKind::Text);
    // The query lowercases both sides, so the key "MWMSTEZ" finds the row "mWmsTEZ".
    dsAplicatieMob.declareParam(QStringLiteral("pAplicatieMob"), FieldKind::Text);
    dsAplicatieMobEmitent.declareParam(QStringLiteral("pAplicatieMob"), FieldKind::Text);
    dsAplicatieMobEmitent.declareParam(QStringLiteral("pEmitent"), FieldKind::Text);
    // Login does not open this set; its audit row goes in through a direct insert instead.
    dsSuperLoginLogApl.setUpdatingTable(QStringLiteral("super_login_log_apl"), {});
    // Runs last, once every set exists; it only seeds the session.
    DataModuleCreate(settings);
}

void TdmCon::DataModuleCreate(const Settings &settings)
{
    // Starting values: Login overwrites both user and password, but only after every check has
    // passed.
    session_.glUser = settings.initialUser;
    session_.glUserPass = settings.initialUserPassword;
}
