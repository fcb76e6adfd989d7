/*
 * Runs a login against the registry and the company database. The company is looked up by name,
 * the company connection is pointed at the server it names, then the user and password, the
 * application and the user's role are checked in that order. Any check that finds nothing throws,
 * and the closing step closes the login result sets on the way out.
 */
#include "login/Login.h"

#include "data/pg/SqlParams.h"
#include "data/table/Error.h"
#include "login/u_dmCon.h"

using namespace wms;

QString jasProtocolFor(const QString &jasIp)
{
    return jasIp.contains(QLatin1String("8080")) ? QStringLiteral("http") : QStringLiteral("https");
}

Login::Login(TdmCon &dmCon, const QString &applicationKey)
    : dsTezMobil(&dmCon.conTezMob, QStringLiteral("select *\nfrom m_firma\nwhere nume_firma = :pNumeFirma\n;"),
                 {textField("nume_firma", 200, true), field("ip", FieldKind::LongText),
                  field("port", FieldKind::Integer), field("db_name", FieldKind::LongText),
                  field("activ", FieldKind::Boolean)}),
      dm_(dmCon),
      applicationKey_(applicationKey)
{
    dsTezMobil.declareParam(QStringLiteral("pNumeFirma"), FieldKind::Text);
    dsTezMobil.setReadOnly(true);
}

// dsAplicatieMobEmitent is not closed here, because logIn closes it itself right after reading the
// role.
void Login::closeLoginResultSets()
{
    if (dm_.dsAplicatieMob.isOpen())
        dm_.dsAplicatieMob.close();
    if (dm_.dsEmitent.isOpen())
        dm_.dsEmitent.close();
    dsTezMobil.close();
    dm_.dsEu.close();
}

void Login::logIn(const QString &company, const QString &user, const QString &password)
{
    TdmCon &dm = dm_;
    LoginSession &session = dm.session_;
    // SSL is switched on before the first query of the login, ahead of the password being sent as
    // a parameter.
    dm.secureConnections();
    // Its statements on one database share one link, whatever the idle time:
    // a new one costs several round trips.
    const ConnectionPool::Hold sharing(dm.pool());

    // Stored before the lookup, so an unknown company still stays in the session.
    session.glNumeFirma = company;
    dsTezMobil.setParam(QStringLiteral("pNumeFirma"), company);
    dsTezMobil.open();

    // From here on the closing step runs on every exit, success or failure.
    struct ClosingStep {
        Login *login;
        ~ClosingStep() { login->closeLoginResultSets(); }
    } closing{this};

    if (dsTezMobil.isEmpty())
        throw Error(QStringLiteral("Companie inexistenta"));

    // Repointed before the user check, because dsEmitent runs on conTez; after a later refusal the
    // connection stays pointed at this company's server.
    dm.conTez.setServer(dsTezMobil.value(QStringLiteral("ip")).toString());
    dm.conTez.setPort(dsTezMobil.value(QStringLiteral("port")).toInt());
    dm.conTez.setDatabase(dsTezMobil.value(QStringLiteral("db_name")).toString());

    // Closed first so that the open below runs the query with this user's parameters.
    dm.dsEmitent.close();
    dm.dsEmitent.setParam(QStringLiteral("pEmitent"), user);
    dm.dsEmitent.setParam(QStringLiteral("pP"), password);
    dm.dsEmitent.open();
    if (dm.dsEmitent.isEmpty())
        throw Error(QStringLiteral("User, Password eronate"));

    // Read before the application check, so these per-user values are in the session even when
    // that check refuses.
    session.glEuPL = dm.dsEmitent.value(QStringLiteral("eu_punct_lucru")).toString();
    session.glEuPOS = dm.dsEmitent.value(QStringLiteral("cod_casier_pos")).toString();
    session.glEuDaNuModifDataListare = dm.dsEmitent.value(QStringLiteral("da_nu_modif_data_listare")).toBool();
    session.glEuMagSursaDefault = dm.dsEmitent.value(QStringLiteral("magazie_sursa_default")).toString();
    session.glDaNuEmisCalculator = dm.dsEmitent.value(QStringLiteral("da_nu_fact_pe_calc")).toBool();

    dm.dsAplicatieMob.close();
    dm.dsAplicatieMob.setParam(QStringLiteral("pAplicatieMob"), applicationKey_);
    dm.dsAplicatieMob.open();
    if (dm.dsAplicatieMob.isEmpty())
        throw Error(QStringLiteral("Aplicatia ") + applicationKey_ + QStringLiteral(" nu este disponibila"));

    dm.dsAplicatieMobEmitent.close();
    dm.dsAplicatieMobEmitent.setParam(QStringLiteral("pAplicatieMob"), applicationKey_);
    dm.dsAplicatieMobEmitent.setParam(QStringLiteral("pEmitent"), user);
    dm.dsAplicatieMobEmitent.open();
    session.glUserRol = dm.dsAplicatieMobEmitent.value(QStringLiteral("rol")).toString();
    dm.dsAplicatieMobEmitent.close();

    // Only the two sibling applications require a role.
    const bool roleRequired = applicationKey_.compare(QLatin1String("wSmsKasbel"), Qt::CaseInsensitive) == 0
                              || applicationKey_.compare(QLatin1String("mWmsTEZ"), Qt::CaseInsensitive) == 0;
    // Example: the key "MWMSTEZ" matches case-insensitively, so a user with an empty role is
    // refused; any other key passes with an empty role.
    if (roleRequired && session.glUserRol.isEmpty())
        throw Error(QStringLiteral("Aplicatia ") + applicationKey_ + QStringLiteral(", emitent ") + user
                    + QStringLiteral(", nu are rol definit."));

    session.glProfi_company = dsTezMobil.value(QStringLiteral("nume_firma")).toString();
    session.glProfi_userName = user;
    session.glUser = user;
    session.glUserPass = password;

    // Refreshed if already open, otherwise opened; the closing step closes it again once the
    // server address has been read.
    if (dm.dsEu.isOpen())
        dm.dsEu.refresh();
    else
        dm.dsEu.open();
    session.glJasIP = dm.dsEu.value(QStringLiteral("jas_ip")).toString();
    session.glJasProtocol = jasProtocolFor(session.glJasIP);

    // The audit row comes last, so it is written only after every check has passed.
    writeLoginAudit();
}

void Login::writeLoginAudit()
{
    // One insert of the three columns; the table's other columns take their
    // defaults. Selecting the whole log first, as an open of
    // dsSuperLoginLogApl would, grows slower with every login.
    const std::vector<PgParam> params{pgParam(FieldKind::Text, dm_.session_.glUser), pgParam(FieldKind::Text, applicationKey_),
                                      pgParam(FieldKind::Text, QStringLiteral("in"))};
    // The lambda captures the parameters by value, so the job does not depend on this call's
    // locals.
    runWriteJob(dm_.conTez, QStringLiteral("super_login_log_apl"), [params](pg_conn *conn, bool &committing) {
        committing = true;
        Connection::exec(conn, "insert into super_login_log_apl (utiliz, aplic, actiune) values ($1, $2, $3)", params);
    });
}
